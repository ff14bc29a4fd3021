// Start-up of both programs.
#include "startup.h"

#include "fatalerror.h"
#include "form1.h"
#include "platform.h"
#include "sheetwatch.h"
#include "version.h"

#include "files/map_io.h"
#include "files/platform.h"
#include "files/whole_file.h"
#include "gui/loadpicture.h"
#include "gui/tilesheet.h"
#include "model/editor_state.h"
#include "model/map_merge.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// Runs its work once the window it watches has drawn its first frame, which
// is drawn while the window's first expose event is handled.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWindow* window, std::function<void()> work) : QObject(window), m_work(std::move(work)) {}

    // Runs the work after the event being handled, then goes.
    void frameDrawn()
    {
        QTimer::singleShot(0, this, [this] {
            m_work();
            deleteLater();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            frameDrawn();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

// What the command line asks of a start: a map to open, or an answer.
struct StartRequest {
    std::optional<int> endWith;  // --help, --version or a usage error: end with this status
    FilePath map;                // the map to load
    FilePath sheetFolder;        // Zelkara2 given a picture: the folder it starts in
    bool askForSheet = false;    // Zelkara2 from its menu entry: ask where map.bmp is
    QList<FilePath> merge;       // --merge: BASE OURS THEIRS MERGED, as git's merge tool
};

// A start that ends at once with status.
StartRequest Ending(int status)
{
    StartRequest request;
    request.endWith = status;
    return request;
}

// The status of an answer printed on standard output: 0 once it is there,
// 1 with a word on standard error where it could not be written (a full
// disk, a closed pipe).
int Answered(const char* program)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno ? errno : EIO));
    return 1;
}

StartRequest ReadArguments(int argc, char** argv, const ProgramRecord& program)
{
    const char* name = program.internalName;
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (first == "--help" || first == "-h") {
        std::printf("Usage: %s [MAP]\n"
                    "The Zelkara tile-map editor.%s With MAP, a map file (.dat) is loaded\n"
                    "as the load command (ロード) would load it, before the window shows.\n"
                    "\n"
                    "%s"
                    "  -h, --help     show this help and end\n"
                    "      --version  show the version and end\n"
                    "      --merge BASE OURS THEIRS MERGED\n"
                    "                 git's merge tool: the merged map, its conflicts marked and\n"
                    "                 listed in a window beside it; O and T take ours (LOCAL) or\n"
                    "                 theirs (REMOTE) at the cursor, Shift+O and Shift+T for every\n"
                    "                 conflict, N goes to the next; 指摘を残して解決 (Ctrl+Shift+K)\n"
                    "                 lets the findings the merge brought stand; セーブ writes\n"
                    "                 MERGED; the status is 0 once it is saved with no conflict and\n"
                    "                 no such finding left, 1 otherwise\n"
                    "%s"
                    "\n"
                    "In the window, ルールの検査 (Ctrl+K) lists in a window of its own what the\n"
                    "game's placement rules find in the map (zelkara-cli check --lang ja) and\n"
                    "marks those cells on the map; Enter there goes to a finding's cell, Ctrl+M\n"
                    "mends it (直す) and Ctrl+Shift+M every finding with a plain mend (すべて直す),\n"
                    "each one undo step. ゲームへ書き出す (Ctrl+E) writes the map's codes into its\n"
                    "block of the game's own source file (zelkara-cli export --into), asking the\n"
                    "first time where. 'man %s' lists every key.\n"
                    "\n"
                    "Exit status: 0 when the editor ends, 1 when it cannot start (no display%s),\n"
                    "2 for arguments it does not take.\n",
                    name, program.sheetFromMapBmp ? "\nIts tile sheet is map.bmp in the folder it is started in." : "",
                    program.sheetFromMapBmp ? "A picture (.bmp) as MAP is the sheet: the editor starts in its folder.\n\n"
                                            : "",
                    program.sheetFromMapBmp ? "      --ask-for-sheet  with no map.bmp here, ask for the folder that\n"
                                              "                 holds one (the menu entry starts it so)\n"
                                            : "",
                    name, program.sheetFromMapBmp ? ", no readable map.bmp" : "");
        return Ending(Answered(name));
    }
    if (first == "--version") {
        std::printf("%s %s\n", name, ZELKARA_VERSION_TEXT);
        return Ending(Answered(name));
    }
    // As git's merge tool: --merge BASE OURS THEIRS MERGED.
    if (first == "--merge") {
        if (argc != 6) {
            std::fprintf(stderr, "%s: --merge takes BASE OURS THEIRS MERGED\nUsage: %s [MAP]; '%s --help' says more.\n",
                         name, name, name);
            return Ending(2);
        }
        StartRequest request;
        for (int k = 2; k < 6; ++k)
            request.merge.push_back(FilePath(QByteArray(argv[k])));
        return request;
    }
    // Zelkara2's menu entry: --ask-for-sheet, and a picture "Open with" gives.
    int skip = 1;
    bool askForSheet = false;
    if (program.sheetFromMapBmp && first == "--ask-for-sheet") {
        askForSheet = true;
        ++skip;
    }
    const QByteArray next = argc > skip ? QByteArray(argv[skip]) : QByteArray();
    const bool option = askForSheet ? next.startsWith('-') && next != "--" : first.startsWith('-') && first != "-" && first != "--";
    const int maps = argc - skip - (next == "--" ? 1 : 0);
    if (option || maps > 1) {
        std::fprintf(stderr, "%s: %s\nUsage: %s [MAP]; '%s --help' says more.\n", name,
                     option ? qPrintable(QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(first)))
                            : "one map at a time",
                     name, name);
        return Ending(2);
    }
    if (maps == 1 && argv[argc - 1][0] == '\0') {
        std::fprintf(stderr, "%s: an empty map name\nUsage: %s [MAP]; '%s --help' says more.\n", name, name, name);
        return Ending(2);
    }
    StartRequest request;
    request.map = maps == 1 ? FilePath(QByteArray(argv[argc - 1])) : FilePath();
    request.askForSheet = askForSheet;
    // A picture (map.bmp, from "Open with") is the sheet: Zelkara2 starts in
    // its folder, with no map.
    if (program.sheetFromMapBmp && request.map.native().toLower().endsWith(".bmp")) {
        request.sheetFolder = request.map.folder();
        request.map = FilePath();
    }
    return request;
}

} // namespace

bool SetsPluginsAsideAtStart(const ProgramRecord& program, const QString& platformName)
{
    return !program.sheetFromMapBmp && !platformName.startsWith(QLatin1String("wayland"));
}

void AfterFirstFrame(QWidget& window, std::function<void()> work)
{
    QWindow* handle = window.windowHandle();
    Q_ASSERT(handle);
    auto* watch = new FirstFrameWatch(handle, std::move(work));
    if (handle->isExposed())
        watch->frameDrawn();
    else
        handle->installEventFilter(watch);
}

JapaneseMessages::JapaneseMessages(Locale locale)
{
    if (locale == Locale::Now)
        useJapaneseLocale();
    // A translator takes itself out of the application when it goes.
    if (m_qt.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
    if (m_editor.load(QStringLiteral(":/zelkara/zelkara_ja.qm")))
        QCoreApplication::installTranslator(&m_editor);
}

void JapaneseMessages::useJapaneseLocale()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

JapaneseMessages::~JapaneseMessages()
{
    QLocale::setDefault(m_locale);
}

namespace {

// Zelkara2's sheet, "map.bmp" of the folder it starts in, or the reason it
// cannot be had; Zelkara's own sheet otherwise.
Result ReadStartSheet(const ProgramRecord& program, QImage& sheet)
{
    if (!program.sheetFromMapBmp) {
        sheet = BuiltInTileSheet();
        return Result::Ok();
    }
    // A folder deleted under a running shell is still its current folder,
    // but it has no name any more and holds nothing.
    const QString folder = QDir::currentPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Result::Failure(QCoreApplication::translate("Startup", "Cannot start without the tile sheet \"map.bmp\": the folder this program "
                                                          "was started in no longer exists. Start it in the folder that holds "
                                                          "map.bmp."));
    if (const Result loaded = ReadPictureFile(FilePath(QByteArrayLiteral("map.bmp")), sheet); !loaded)
        return Result::Failure(QCoreApplication::translate("Startup", "Cannot start without the tile sheet \"map.bmp\" in %1: %2.")
                                   .arg(folder, loaded.message()));
    return Result::Ok();
}

void NameTheApplication(const ProgramRecord& program)
{
    QApplication::setApplicationName(QString::fromLatin1(program.internalName));
    QApplication::setApplicationDisplayName(QStringLiteral(ZELKARA_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZELKARA_VERSION_TEXT));
    QApplication::setDesktopFileName(QString::fromLatin1(program.internalName).toLower());
}

} // namespace

int RunEditor(int argc, char** argv, const ProgramRecord& program)
{
    const StartRequest request = ReadArguments(argc, argv, program);
    if (request.endWith)
        return *request.endWith;
    if (const QString missing = MissingDisplay(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s: %s%s。\n", program.internalName, kNeedsADisplay, qPrintable(missing));
        return 1;
    }
    // A save past the file-size limit fails as on a full disk, and the
    // editor stays with its map.
    FileSizeLimitFailsWrites();
    // The locale before QApplication reads it: the file dialog's dates and
    // sizes follow it.
    UseJapaneseSystemLocale();
    std::optional<QApplication> made;
    {
        const DisplayGuard guard(program.internalName);
        made.emplace(argc, argv);
    }
    // Every pointer move the system reports reaches the view, even while the
    // editor is busy: a drag paints at each of them, and moves merged into
    // one would leave cells of the stroke unpainted. Set once the
    // application is made: X11's platform sets merging on as it starts.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // The accessibility bridge before any image exists: it forks, and a
    // fork copies whatever memory the process has by then.
    StartAccessibilityBridge();
    // The image plugins aside until the first frame: Zelkara reads only Qt
    // Gui's own formats while it starts.
    std::optional<PluginPathsAside> pluginsAside;
    if (SetsPluginsAsideAtStart(program, QGuiApplication::platformName()))
        pluginsAside.emplace();
    // The Japanese messages for the whole run; the Japanese locale after the
    // first frame: it changes nothing the window shows, and with it every
    // font is looked up for Japanese first, which slowed the start by a tenth.
    JapaneseMessages japanese(JapaneseMessages::Locale::AfterFirstFrame);
    NameTheApplication(program);

    // Zelkara2 takes its sheet from the current directory, before anything
    // else: the folder of a picture it was given, or, started from its menu
    // entry where there is no map.bmp (the home folder), one the user picks.
    if (!request.sheetFolder.isEmpty())
        QDir::setCurrent(request.sheetFolder.text());
    if (request.askForSheet && !QFileInfo(QStringLiteral("map.bmp")).isReadable()) {
        const QString folder = QFileDialog::getExistingDirectory(
            nullptr, QStringLiteral("map.bmp のあるフォルダを選んでください"), QDir::homePath());
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    QImage sheet;
    if (const Result read = ReadStartSheet(program, sheet); !read)
        return ReportStartFailure(read.message());

    // The one editor record, for the whole run: it outlives the window.
    EditorState state;
    Form1 window(state, sheet);
    if (program.sheetFromMapBmp)
        window.nameTilesByNumber();
    window.Load();
    // As git's merge tool: the three maps merged, in the view.
    const bool merging = !request.merge.isEmpty();
    if (merging) {
        const FilePath& merged = request.merge[3];
        MergeInputs read;
        if (const Result r = ReadMergeInputs(request.merge[0], request.merge[1], request.merge[2], merged.text(), read); !r)
            return ReportStartFailure(r.message());
        window.startMerge(MergeMaps(read.hasBase ? &read.base : nullptr, read.ours, read.theirs), merged);
    }
    // A map named on the command line loads as the load command loads one;
    // a failure says so once the window is there, over an empty editor.
    if (!request.map.isEmpty())
        window.LoadMapAtStart(request.map);
    // Zelkara2 follows its sheet as its artist saves it.
    std::optional<SheetWatch> watch;
    if (program.sheetFromMapBmp) {
        window.keepSheetFile(FilePath::fromText(QDir::current().absoluteFilePath(QStringLiteral("map.bmp"))));
        watch.emplace(QStringLiteral("map.bmp"));
        QObject::connect(&*watch, &SheetWatch::sheetChanged, &window, &Form1::setTileSheet);
        QObject::connect(&*watch, &SheetWatch::sheetBroken, &window, &Form1::sheetNotTaken);
    }
    window.show();
    // What the first frame does not show waits for it: the locale, the image
    // plugins, the icon (the window manager's, set on the shown window), the
    // recovery folder with its lock and sweep, and the watch on the map's
    // file. A run's recovery holds
    // what is changed from then on; nothing is changed before.
    AfterFirstFrame(window, [&] {
        japanese.useJapaneseLocale();
        if (pluginsAside)
            pluginsAside->restore();
        QApplication::setWindowIcon(QPixmap::fromImage(BuiltInImage(QStringLiteral(":/zelkara/zelkara.png"), "png")));
        window.keepRecoveries(Recovery::DefaultFolder());
        window.restoreToolWindows();
        window.followMapFile();
        // A file an earlier run was writing in place when it was killed.
        for (const FilePath& file : PutBackInterruptedWrites())
            window.tellMeanwhile(QStringLiteral("書いている途中で終わった %1 を元に戻しました。").arg(file.shown()));
    });
    const int quit = QApplication::exec();
    return merging && quit == 0 ? window.mergeStatus() : quit;
}
