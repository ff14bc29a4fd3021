// The map written straight into the game's own source file.
#include "gameexport.h"

#include "settings.h"

#include "files/game_blocks.h"
#include "files/whole_file.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>

namespace {

// The settings' key of a map file: its absolute path, whole, as one key.
QString KeyOf(const QString& mapPath)
{
    // QSettings takes a slash as a step into a subgroup, so the path is percent-encoded:
    // /maps/cave.txt becomes export/%2Fmaps%2Fcave.txt, a single group under export. The encoded
    // text is plain ASCII, so Latin-1 loses nothing.
    return QStringLiteral("export/")
        + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(mapPath).absoluteFilePath()));
}

} // namespace

std::optional<GameExportSetting> RememberedGameExport(const QString& mapPath)
{
    QSettings settings = PersonSettings();
    settings.beginGroup(KeyOf(mapPath));
    GameExportSetting setting{settings.value(QStringLiteral("gameFile")).toString(),
                              settings.value(QStringLiteral("block")).toString(),
                              settings.value(QStringLiteral("command")).toString(),
                              settings.value(QStringLiteral("keepFindings"), false).toBool(),
                              settings.value(QStringLiteral("onSave"), false).toBool()};
    // A map that was never remembered reads as empty texts and ends here, as does an entry whose
    // block name IsBlockName refuses, so a caller gets either a usable setting or none.
    if (setting.gameFile.isEmpty() || !IsBlockName(setting.block))
        return std::nullopt;
    // Kept relative by an earlier version: from the map's folder, as typed.
    setting.gameFile = GameFileFor(mapPath, setting.gameFile);
    return setting;
}

QString RememberGameExport(const QString& mapPath, const GameExportSetting& setting)
{
    QSettings settings = PersonSettings();
    settings.beginGroup(KeyOf(mapPath));
    // Made absolute before it is stored, so that the entry means the same file whatever the
    // working directory is later.
    settings.setValue(QStringLiteral("gameFile"), GameFileFor(mapPath, setting.gameFile));
    settings.setValue(QStringLiteral("block"), setting.block);
    settings.setValue(QStringLiteral("command"), setting.command);
    settings.setValue(QStringLiteral("keepFindings"), setting.keepFindings);
    settings.setValue(QStringLiteral("onSave"), setting.onSave);
    settings.endGroup();
    // QSettings may put off writing its file. sync() forces it now, so that status() below covers
    // this write and the caller can show why it failed.
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::FormatError:
        return QStringLiteral("設定のファイル %1 が壊れています").arg(settings.fileName());
    case QSettings::AccessError:
        break;
    }
    return QStringLiteral("設定のファイル %1 に書けません").arg(settings.fileName());
}

QString GameFileFor(const QString& mapPath, const QString& typed)
{
    // An empty text stays empty: joined to the map's folder it would become the folder itself and
    // pass for a chosen file.
    if (typed.isEmpty() || QFileInfo(typed).isAbsolute())
        return typed;
    // With the map at /maps/cave.txt, ../src/game.cpp gives /src/game.cpp.
    return QDir::cleanPath(QFileInfo(mapPath).absoluteDir().absoluteFilePath(typed));
}

QString DefaultBlockOf(const QString& mapPath)
{
    // completeBaseName() drops the last extension only: cave.txt gives cave, and cave.old.txt
    // gives cave.old.
    const QString name = QFileInfo(mapPath).completeBaseName();
    return IsBlockName(name) ? name : QString();
}

// The new contents are built whole in memory before the game's file is touched. Each failure
// returns before lines is set, so lines means something only after success.
Result WriteMapIntoGame(const MapGrid& cells, const FilePath& map, const GameExportSetting& setting,
                        std::pair<int, int>& lines, const std::function<bool()>& cancelled)
{
    const FilePath game = FilePath::fromText(setting.gameFile);
    FileSet maps;
    maps.add(map);
    if (maps.contains(game, StatusOf(game)))
        return Result::Failure(QStringLiteral("ゲームのファイルにこのマップ自身 (%1) が選ばれています。ゲームのソースファイルを選んでください。")
                                   .arg(game.shown()));
    QByteArray bytes, written;
    std::vector<std::pair<int, int>> where;
    // Without the turn, an update made by another holder between the read and the write would be
    // lost under contents built from the older bytes.
    GameFileTurn turn;  // held to the end of the write
    Result made = turn.read(game, bytes, cancelled);
    if (made) {
        BlockWrite write;
        write.name = setting.block.toLatin1();
        write.cells = cells;
        made = WriteGameBlocks(bytes, {write}, written, &where);
    }
    if (!made)
        return made;
    WriteRules rules;
    // The rules hold a pointer, so maps has to outlive the write below.
    rules.inputs = &maps;
    if (const WriteOutcome outcome = WriteWholeFile(game, written, rules); !outcome)
        return Result::Failure(outcome.reason());
    // One BlockWrite went in, so the first entry is this block's place.
    lines = where.front();
    return Result::Ok();
}

// Success means that the program started, or that there was none to start; its exit code is not
// seen here.
Result StartAfterExport(const GameExportSetting& setting)
{
    // Splits at spaces and keeps double-quoted parts whole: make "my game" gives make and my game.
    // With no shell between, pipes and redirections reach the program as ordinary arguments.
    const QStringList words = QProcess::splitCommand(setting.command);
    if (words.isEmpty())
        return Result::Ok();
    QProcess process;
    process.setProgram(words.front());
    process.setArguments(words.mid(1));
    process.setWorkingDirectory(QFileInfo(setting.gameFile).absolutePath());
    // A program that reads its input meets the end at once instead of waiting on the editor's own
    // input.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return Result::Failure(QStringLiteral("「%1」: %2").arg(words.front(), process.errorString()));
    return Result::Ok();
}

GameExportDialog::GameExportDialog(const GameExportSetting& start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("gameExport"));
    setWindowTitle(QStringLiteral("ゲームへ書き出す"));
    auto* form = new QFormLayout(this);
    m_gameFile = new QLineEdit(start.gameFile, this);
    m_gameFile->setObjectName(QStringLiteral("gameFile"));
    auto* choose = new QPushButton(QStringLiteral("参照..."), this);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("ゲームのファイル"), m_gameFile->text());
        // A cancelled file dialog returns an empty text, and the path already typed is kept.
        if (!chosen.isEmpty())
            m_gameFile->setText(chosen);
    });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_gameFile);
    fileRow->addWidget(choose);
    form->addRow(QStringLiteral("ゲームのファイル:"), fileRow);
    m_block = new QLineEdit(start.block, this);
    m_block->setObjectName(QStringLiteral("block"));
    m_block->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_-]+")), m_block));
    m_block->setToolTip(QStringLiteral("ゲームのファイルの「zelkara:begin 名前」と「zelkara:end 名前」の行の間に書きます"));
    form->addRow(QStringLiteral("ブロックの名前:"), m_block);
    m_command = new QLineEdit(start.command, this);
    m_command->setObjectName(QStringLiteral("command"));
    m_command->setPlaceholderText(QStringLiteral("書き出したあとに動かすコマンド (なくてもかまいません)"));
    form->addRow(QStringLiteral("そのあとのコマンド:"), m_command);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("書き出す"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    form->addRow(buttons);
    // The validator cannot keep a field from being empty, so the Ok button is what stops an empty
    // block name or game file.
    const auto ready = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_gameFile->text().isEmpty() && !m_block->text().isEmpty());
    };
    connect(m_gameFile, &QLineEdit::textChanged, this, ready);
    connect(m_block, &QLineEdit::textChanged, this, ready);
    // textChanged reports later edits only, so the button's state for the starting texts is set
    // here once.
    ready();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

GameExportSetting GameExportDialog::setting() const
{
    // The dialog has no fields for keepFindings and onSave, so both come out false whatever the
    // starting setting held.
    return {m_gameFile->text(), m_block->text(), m_command->text()};
}
