// The baseline of the cold-start benchmark: a bare Qt window of the editor's
// size (its 752 x 608 client under an 18-pixel menu bar) with a few labels
// and buttons, captioned in Japanese like the editor, so that both load the
// same fonts.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(752, 626);
    const char* const captions[] = {"セーブ", "ロード", "終了", "テキスト出力"};
    for (int k = 0; k < 4; ++k) {
        auto* button = new QPushButton(QString::fromUtf8(captions[k]), &window);
        button->setGeometry(8, 512 + 32 * k, 105, 25);
        auto* label = new QLabel(QStringLiteral("ラベル %1").arg(k), &window);
        label->setGeometry(160, 512 + 32 * k, 120, 25);
    }
    window.show();
    return QApplication::exec();
}
