#include "VentanasTest.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "ui/FormRegistro.h"
#include "ui/Modal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QTabBar>

namespace test {

void espera()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString textoPdf(const QString &ruta)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList RotulosCortados(QWidget *ventana)
{
    QStringList cortados;
    for (QLabel *l : ventana->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() && l->pixmap().isNull() &&
            l->width() < l->sizeHint().width())
            cortados << l->text();
    for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            cortados << b->text();
    for (QTabBar *t : ventana->findChildren<QTabBar *>())
        if (t->isVisible())
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) &&
                    t->tabRect(i).width() <
                        t->fontMetrics().horizontalAdvance(QString(t->tabText(i)).remove('&')))
                    cortados << t->tabText(i);
    return cortados;
}

void permisos(qint64 palabra, const std::vector<int> &areas)
{
    DApp->Base().exec(QStringLiteral("DELETE FROM Permiso"));
    for (int area : areas)
        DApp->Base().exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, "
                                         "Permiso) VALUES (1, :a, 0, 0, :p)"),
                          {{QStringLiteral("a"), area}, {QStringLiteral("p"), palabra}});
    LimpiaPermisos();
    CargaPermisos(1);
}

void compania(int codigo, const QString &nombre, const QString &nif)
{
    DApp->Base().exec(QStringLiteral("INSERT INTO Compania (Codigo, Compania, Cif, Fecha, Estado) "
                                     "VALUES (:c, :n, :f, :d, 'A')"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("n"), nombre},
                       {QStringLiteral("f"), nif.isEmpty() ? QVariant() : QVariant(nif)},
                       {QStringLiteral("d"), QDate(2020, 1, 1)}});
}

void producto(int codigo, const QString &nombre, int compania, const QString &estado)
{
    DApp->Base().exec(QStringLiteral("INSERT INTO Ramo (Codigo, Ramo, Compania, Estado) "
                                     "VALUES (:c, :n, :cia, :e)"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("n"), nombre},
                       {QStringLiteral("cia"), compania},
                       {QStringLiteral("e"), estado}});
}

void documento(int id, int enlace, int codigoEnlace, const QString &nombre,
               const QDateTime &fechaHora)
{
    auto &b = DApp->Base();
    if (b.select(QStringLiteral("SELECT IDDocumentoClase FROM tblDocumentoClase "
                                "WHERE IDDocumentoClase = 1"))
            .rows.isEmpty())
        b.exec(QStringLiteral("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) "
                              "VALUES (1, 'General')"));
    b.exec(QStringLiteral("INSERT INTO tblDocumento (IDDocumento, FechaHora, Documento, "
                          "IDDocumentoClase, IDDocumentoEnlace, IDEnlace) "
                          "VALUES (:id, :f, :d, 1, :e, :c)"),
           {{QStringLiteral("id"), id},
            {QStringLiteral("f"), fechaHora},
            {QStringLiteral("d"), nombre},
            {QStringLiteral("e"), enlace},
            {QStringLiteral("c"), codigoEnlace}});
}

void comunicado(int codigo, const QString &campo, int valor, const QString &asunto)
{
    // The field name is the test's own text, never input.
    DApp->Base().exec(QStringLiteral("INSERT INTO RegCom (Codigo, %1, Fecha, Asunto, Medio) "
                                     "VALUES (:c, :v, :f, :a, 3)")
                          .arg(campo),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("v"), valor},
                       {QStringLiteral("f"), QDate(2024, 3, 1)},
                       {QStringLiteral("a"), asunto}});
}

void MdiTest::SetUp()
{
    AppTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    permisos(kPermisoTotal);
    m_main = std::make_unique<QMainWindow>();
    m_area = new QMdiArea(m_main.get());
    m_main->setCentralWidget(m_area);
    m_main->resize(1100, 800);
    m_main->show();
}

void MdiTest::TearDown()
{
    ui::setModalHook(nullptr);
    if (m_main) {
        respuestas.clear();
        // Unsaved records are dropped on the way out.
        for (QMdiSubWindow *s : m_area->subWindowList())
            if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
                if (f->Mas->Active() && f->Mas->Editing())
                    f->Mas->Cancel();
        m_area->closeAllSubWindows();
        espera();
        m_main.reset();
    }
    AppTest::TearDown();
}

QStringList MdiTest::textos() const
{
    QStringList l;
    for (const auto &m : mensajes)
        l << m.text;
    return l;
}

} // namespace test
