/*
 * Drives a ui::DBGrid with synthetic mouse and key events and reads back what it then shows.
 * TecleaCelda turns a field into a column with ColumnaDe, clicks the cell, opens it and then
 * searches the viewport's children for the editor that receives the rest of the text. The click
 * helpers aim at the cell rectangles the grid reports, so its layout must be settled first.
 * ResaltadaEsLaActual compares the selection, the current index and the dataset's record.
 */
#include "TecleoRejilla.h"

#include "platform/ui/DBGrid.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DatasetModel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QTest>
#include <algorithm>

namespace test {

namespace {

QWidget *editor(ui::DBGrid &g)
{
    // isHidden() is true only for a widget hidden explicitly, so an editor counts even if the
    // grid's window is not shown.
    for (QWidget *w : g.viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                               qobject_cast<QAbstractSpinBox *>(w)))
            return w;
    return nullptr;
}

// Typed a key at a time; a letter beyond ASCII (an accent) as the keyboard gives its text.
void teclea(QWidget *w, const QString &texto)
{
    for (const QChar ch : texto) {
        // keyClick takes a char, so "é" (233) goes as a hand-made press and release carrying its
        // text.
        if (ch.unicode() < 128) {
            QTest::keyClick(w, char(ch.unicode()));
            continue;
        }
        QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &suelta);
    }
}

} // namespace

int ColumnaDe(ui::DBGrid &g, const QString &campo)
{
    const auto &cols = g.datasetModel()->effectiveColumns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols.at(c).field.compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool EditorAbierto(ui::DBGrid &g)
{
    return editor(g) != nullptr;
}

void ClicEnFila(ui::DBGrid &g, int fila)
{
    const QRect r = g.visualRect(g.model()->index(fila, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
}

void DobleClicEnFila(ui::DBGrid &g, int fila)
{
    // As a window system gives it: a press and a release, then a second press, the double
    // click and its release, close in time.
    const QPoint p = g.visualRect(g.model()->index(fila, 0)).center();
    QWidget *v = g.viewport();
    static quint64 cuando = 1;
    // The clock outlives the call and jumps ten intervals, so the first press cannot pair with an
    // earlier click. With an interval of 400, the first call's events are stamped 4011 to 4051 and
    // the next call's start at 8061.
    cuando += 10 * quint64(QApplication::doubleClickInterval());
    const auto envia = [&](QEvent::Type tipo, Qt::MouseButtons botones) {
        QMouseEvent e(tipo, p, v->mapToGlobal(p), Qt::LeftButton, botones, Qt::NoModifier);
        e.setTimestamp(cuando += 10);
        QApplication::sendEvent(v, &e);
    };
    envia(QEvent::MouseButtonPress, Qt::LeftButton);
    envia(QEvent::MouseButtonRelease, Qt::NoButton);
    envia(QEvent::MouseButtonPress, Qt::LeftButton);
    envia(QEvent::MouseButtonDblClick, Qt::LeftButton);
    envia(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
}

QList<int> FilasResaltadas(ui::DBGrid &g)
{
    QList<int> filas;
    // A selected row gives one index per selected cell, hence the check for repeats.
    for (const QModelIndex &i : g.selectionModel()->selectedIndexes())
        if (!filas.contains(i.row()))
            filas << i.row();
    std::sort(filas.begin(), filas.end());
    return filas;
}

testing::AssertionResult ResaltadaEsLaActual(ui::DBGrid &g)
{
    db::Dataset *ds = g.datasetModel()->dataset();
    const int actual = ds && ds->Active() ? ds->DisplayCurrentRow() : -1;
    const QList<int> resaltadas = FilasResaltadas(g);
    // With no open dataset actual is -1, the same as the row of an invalid current index; actual
    // >= 0 keeps that from passing.
    if (actual >= 0 && resaltadas == QList<int>{actual} && g.currentIndex().row() == actual)
        return testing::AssertionSuccess();
    QStringList r;
    for (int f : resaltadas)
        r << QString::number(f);
    return testing::AssertionFailure()
           << "resaltadas [" << r.join(QLatin1Char(',')).toStdString() << "], celda actual en "
           << g.currentIndex().row() << ", registro actual en " << actual;
}

bool TecleaCelda(ui::DBGrid &g, const QString &campo, const QString &texto, Apertura apertura,
                 Salida salida)
{
    const int col = ColumnaDe(g, campo);
    // Without a current cell the row is -1, and row 0 is used.
    const int fila = qMax(0, g.currentIndex().row());
    if (col < 0)
        return false;
    const QModelIndex celda = g.model()->index(fila, col);
    // Scrolling comes before visualRect, whose result is in viewport coordinates and changes with
    // it.
    g.scrollTo(celda);
    const QPoint centro = g.visualRect(celda).center();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centro);
    switch (apertura) {
    case Apertura::F2:
        QTest::keyClick(&g, Qt::Key_F2);
        break;
    case Apertura::DobleClic:
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centro);
        break;
    case Apertura::Tecla:
        // The first character goes to the grid to open the editor and the rest to the editor:
        // "Casa" is sent as "C", then "asa".
        if (!texto.isEmpty())
            teclea(&g, texto.left(1));
        break;
    }
    QWidget *e = editor(g);
    if (!e)
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(e)) {
        // The text must match an entry exactly; otherwise the result is false and the editor stays
        // open.
        const int i = combo->findText(texto);
        if (i < 0)
            return false;
        combo->setCurrentIndex(i);
    } else if (apertura != Apertura::Tecla) {
        // Selecting all makes the first character replace the old content; an empty text has none,
        // so Delete clears it.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        teclea(e, texto);
    } else {
        teclea(e, texto.mid(1));
    }
    QTest::keyClick(e, salida == Salida::Tab ? Qt::Key_Tab : Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

} // namespace test
