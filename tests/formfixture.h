// The editor's window as the window tests drive it: made and shown, its
// controls found by name, the pointer put on a cell, a tile chosen; and the
// message boxes it shows, closed and their texts kept.
#pragma once

#include "fixtures.h"

#include "gui/tilesheet.h"
#include "ui/form1.h"
#include "ui/picturebox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

inline QPoint CellCentre(int column, int row)
{
    return {column * 32 + 16, row * 32 + 16};
}

// Closes the message boxes the window shows while it lives, keeping their texts.
// Answers each modal dialog of the given object name as it shows, while the
// object lives: answer gets the dialog, and closes it.
class ModalAnswer {
public:
    ModalAnswer(const QString& name, const std::function<void(QDialog*)>& answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [name, answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->objectName() == name)
                answer(dialog);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class MessageBoxCatcher {
public:
    MessageBoxCatcher()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text() + "\n" + box->informativeText();
                for (const QAbstractButton* button : box->buttons())
                    buttons << button->text();
                box->accept();
            }
        });
        m_timer.start();
    }
    QStringList texts;
    QStringList buttons;

private:
    QTimer m_timer;
};

class Window {
public:
    // Hidden: loaded, not shown yet, as at start before the window shows.
    enum Shown { Showing, Hidden };
    explicit Window(Shown shown = Showing) : form(state, BuiltInTileSheet())
    {
        form.Load();
        if (shown == Showing)
            this->show();
    }

    void show()
    {
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
    }

    template <typename T = QWidget>
    T* find(const char* name)
    {
        T* child = form.findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }

    PictureBox* view() { return find<PictureBox>("picB"); }
    PictureBox* palette() { return find<PictureBox>("picA"); }
    PictureBox* preview() { return find<PictureBox>("picC"); }
    QString label(int k) { return find<QLabel>(k == 0 ? "lblP_0" : "lblP_1")->text(); }
    QRect frame(PictureBox* box)
    {
        // The red outline is drawn over the image: find it on the widget's pixels.
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect found;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == qRgb(255, 0, 0))
                    found |= QRect(x, y, 1, 1);
        return found;
    }
    // Whether the box shows its focus mark: black and white dashes along its
    // edge, where the pixels shown are not the image's.
    bool focusMarked(PictureBox* box)
    {
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage image = box->image().convertToFormat(QImage::Format_RGB32);
        int marked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const bool onEdge = x == 0 || y == 0 || x == shown.width() - 1 || y == shown.height() - 1;
                const QRgb pixel = shown.pixel(x, y);
                if (pixel != image.pixel(x, y) && pixel != qRgb(255, 0, 0)) {
                    if (!onEdge)
                        return false;  // nothing but the edge changes
                    marked += pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255);
                }
            }
        return marked > shown.width();
    }
    QImage viewCell(int i, int j) { return view()->image().copy(j * 32, i * 32, 32, 32); }
    // The pointer onto the view's cell, from elsewhere: QTest sends no move
    // to where the pointer already is, as after an earlier test.
    void pointAt(int column, int row)
    {
        QTest::mouseMove(view(), CellCentre(column == 0 ? 1 : 0, row));
        QTest::mouseMove(view(), CellCentre(column, row));
    }
    QImage tile(int t) { return palette()->image().copy(TileBlock(t).x(), TileBlock(t).y(), 32, 32); }

    void selectTile(int t)
    {
        QTest::mouseMove(palette(), QPoint((t % 3) * 32 + 16, (t / 3) * 32 + 16));
        QTest::mouseClick(palette(), Qt::LeftButton, {}, QPoint((t % 3) * 32 + 16, (t / 3) * 32 + 16));
    }

    void choosePen(int size)
    {
        QRadioButton* option = find<QRadioButton>(QByteArray("Option1_" + QByteArray::number(size - 1)).constData());
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    }

    int paintedCells(std::int16_t tile)
    {
        int n = 0;
        for (const auto& row : state.MapCells)
            for (std::int16_t cell : row)
                n += cell == tile;
        return n;
    }

    EditorState state;
    Form1 form;
};

