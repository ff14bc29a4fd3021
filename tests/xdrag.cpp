// A drag source for whole-program tests: a small window at the right of the
// screen that, pressed and dragged, offers one file as text/uri-list over
// XDND, as a file manager does, and ends a while after the drop.
//   xdrag FILE
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

class DragSource : public QWidget {
public:
    explicit DragSource(const QString& file) : m_file(file)
    {
        setWindowTitle(QStringLiteral("xdrag"));
        setGeometry(850, 100, 120, 120);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_dragged)
            return;
        m_dragged = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_file)});
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "not dropped");
        std::fflush(stdout);
        // The target fetches the data after the drop, as a file manager that
        // goes on running would give it.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QString m_file;
    bool m_dragged = false;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.show();
    return QApplication::exec();
}
