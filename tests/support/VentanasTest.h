#pragma once
// Helpers of the window tests: a main window with an MDI area where record windows open,
// the user's permissions by area, waiting for posted events, driving a real modal window,
// the clicks and keys of a user on a window, domain rows, reading the text of a PDF, and
// readable Qt strings in failures.
//
//   class MiTest : public test::MdiTest {};
//   TEST_P(MiTest, Algo) { test::compania(1, "Uno"); AbreCompania(1); ventanas() ... }
//   TRAMONTA_APP_TEST_SUITE(MiTest);

#include "AppTest.h"
#include "QtPrint.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QTextBrowser;
class TFormInicio;
class TFormRegistro;
namespace ui {
class DBEdit;
}

namespace test {

// Processes posted events and deferred deletes (windows closing).
void espera();

// Runs f on the first modal window of type T (or holding one) once it shows, for code that
// runs a real modal loop.
template <class T> void alMostrarse(std::function<void(T &)> f)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        QWidget *w = QApplication::activeModalWidget();
        T *t = w ? (qobject_cast<T *>(w) ? qobject_cast<T *>(w) : w->findChild<T *>()) : nullptr;
        if (!t)
            return;
        timer->stop();
        timer->deleteLater();
        f(*t);
    });
    timer->start();
}

// "Guardar" of a record window clicked as a user clicks it: the pointer on its tool bar's
// button, the focus left where it was, the window active as on a desktop.
void PulsaGuardar(TFormRegistro *f);
// The button of that tool bar action; nullptr when the window shows none.
QWidget *BotonGuardar(TFormRegistro *f);

// A click of the mouse as a window system delivers it: the press through the window (the
// focus moves as the press gives it), and the release once the program has turned its event
// loop. A box shown in between takes the release, as on a desktop.
void ClicDelSistema(QWidget *w);

// The messages shown as real modal boxes, as on a desktop (the window under a box is blocked
// while it shows), each recorded in mensajes and answered "Aceptar".
void CajasReales(std::vector<ui::MessageRequest> &mensajes);

// Typing as a user does, the focus left in the edit: a click in it, its text selected and
// replaced by texto (deleted when texto is empty).
void Escribe(QWidget *edit, const QString &texto);

// The first data-aware edit of a window bound to that field; nullptr when it has none.
ui::DBEdit *EditDeCampo(QWidget *ventana, const QString &campo);

// A drop-down used as a user uses it, with the mouse or with the keyboard.
enum class Modo { Raton, Teclado };
std::string nombreModo(Modo m);
// Opens the list: a click on the box, or the focus put in it and F4. The window the user
// works in has the keyboard, as on a desktop.
void Abre(QComboBox *c, Modo modo);
// Takes a row of the open list: the pointer goes to the row and a click takes it; or Down
// (Up) until the row is highlighted and Return.
void Toma(QComboBox *c, int fila, Modo modo);
void Elige(QComboBox *c, int fila, Modo modo);

// A window made by a test shown as the program shows it: an MDI child of a main window,
// the main window active. The MDI child owns the window.
class EnVentanaMdi
{
public:
    explicit EnVentanaMdi(QWidget *ventana);
    ~EnVentanaMdi();
    EnVentanaMdi(const EnVentanaMdi &) = delete;
    EnVentanaMdi &operator=(const EnVentanaMdi &) = delete;
    // The user clicks into another window of the program and comes back to this one with a
    // click on its title bar: the focus leaves the window and returns to the control that
    // had it.
    void VaAOtraYVuelve();

private:
    std::unique_ptr<QMainWindow> m_main;
    QMdiArea *m_area = nullptr;
    QMdiSubWindow *m_sub = nullptr;
};

// The captions of a grabbed window as a user reads them: the shown labels, buttons, check
// boxes and tab captions that are narrower than their text needs (empty when all fit).
QStringList RotulosCortados(QWidget *ventana);

// What a window shows of a field: the text of its first data-aware edit or drop-down bound
// to that field; "(sin campo <campo>)" when the window has none.
QString TextoCampo(QWidget *ventana, const QString &campo);

// The widgets Tab reaches in a window from desde (itself first), as many as asked: shown,
// enabled and taking the focus by Tab.
QList<QWidget *> OrdenTab(QWidget *desde, int cuantos);

// Catches the addresses the program gives the desktop to open while it lives (web pages,
// help topics, files): a text browser takes them as its source and loads nothing.
class Navegador
{
public:
    Navegador();
    ~Navegador();
    Navegador(const Navegador &) = delete;
    Navegador &operator=(const Navegador &) = delete;
    QList<QUrl> abiertas;

private:
    std::unique_ptr<QTextBrowser> m_browser;
};

// The help topic of an address the help opened ("clientes" of .../ayuda/clientes/?...);
// empty when it is no help address.
QString TemaAyuda(const QUrl &direccion);

// The text of a PDF file as pdftotext -layout reads it.
QString textoPdf(const QString &ruta);

// Gives user 1 the permission word on each area and loads the permissions.
void permisos(qint64 palabra, const std::vector<int> &areas);

// Domain rows the window tests build on.
void compania(int codigo, const QString &nombre, const QString &nif = {});
void producto(int codigo, const QString &nombre, int compania, const QString &estado = "A");
void documento(int id, int enlace, int codigoEnlace, const QString &nombre,
               const QDateTime &fechaHora = QDateTime(QDate(2024, 1, 2), QTime(10, 0)));
// A communication linked through one field of the register ("Cia", "Sub").
void comunicado(int codigo, const QString &campo, int valor, const QString &asunto = "Asunto");

// The application fixture with a shown main window whose centre is an MDI area, and every
// right on the areas of the reference windows, documents and communications. Records left
// editing are dropped and the windows closed at the end.
// Answers the modal dialogs shown while it lives, in order: each queued function gets the
// next dialog (a dialog shown with the queue empty runs as it is).
class ColaModales
{
public:
    ColaModales();
    ~ColaModales();
    std::deque<std::function<void(QDialog &)>> cola;
};

class MdiTest : public AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void permisos(qint64 palabra) { test::permisos(palabra, areas()); }
    virtual std::vector<int> areas() const { return {16, 17, 18, 67, 114}; }

    QList<QMdiSubWindow *> ventanas() const { return m_area->subWindowList(); }
    template <class T> T *ultima() const
    {
        auto l = ventanas();
        return l.isEmpty() ? nullptr : dynamic_cast<T *>(l.last()->widget());
    }
    QStringList textos() const;

    std::unique_ptr<QMainWindow> m_main;
    QMdiArea *m_area = nullptr;
};

// The program's own main window in place of the bare one, so that its actions open the
// windows. tamanoPrograma: at the program's default size (1400 x 900) with the navigation bar
// open, as a user has it, instead of the test screen's.
class InicioTest : public MdiTest
{
protected:
    explicit InicioTest(bool tamanoPrograma = false);
    ~InicioTest() override;
    void SetUp() override;
    void TearDown() override;
    // Runs before the main window is made (a modal hook its start may need).
    virtual void antesDeInicio() {}
    // Every permission area of the program (1 to 160), for a test that opens every window.
    static std::vector<int> todasLasAreas();

    QList<QMdiSubWindow *> subventanas() const;
    // The window of that kind opened last.
    template <class T> T *ultimaVentana() const
    {
        const QList<QMdiSubWindow *> l = subventanas();
        for (auto it = l.rbegin(); it != l.rend(); ++it)
            if (T *t = dynamic_cast<T *>((*it)->widget()))
                return t;
        return nullptr;
    }
    // The demo's record that a registered record window opens on, for the checks that go
    // through every such window; 0 where the window has none of its own (it opens new).
    static int registroDemo(const QString &entrada);

    std::unique_ptr<TFormInicio> inicio;

private:
    bool m_tamanoPrograma;
};

} // namespace test
