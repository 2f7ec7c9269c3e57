/*
 * Gives record-editing windows one way to guard unsaved changes and a ready-made command bar.
 * PreguntaGuardar is the centre: closeEvent asks it before letting the window go, and it ends in
 * the window's own Guardar or in Cancelar. HayCambios decides whether there is anything to ask
 * about. The bar's buttons call virtual methods, so a window supplies the behaviour by overriding
 * them.
 */
#include "ui/FormNavegable.h"

#include "core/Ayuda.h"
#include "core/Registros.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/PendingEdit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>

// A window that never called setMaestro, or whose table is closed, has no changes.
bool TFormNavegable::HayCambios() const
{
    return m_maestro && m_maestro->Active() && m_maestro->Editing();
}

void TFormNavegable::Cancelar()
{
    if (m_maestro && m_maestro->Editing())
        m_maestro->Cancel();
}

bool TFormNavegable::PreguntaGuardar()
{
    if (!HayCambios())
        return true;
    // A new row nobody typed in is dropped without a question; this has to come before the prompt.
    if (m_maestro && ui::untouchedNewRecord(*m_maestro)) {
        Cancelar();
        return true;
    }
    const int r = ui::message(
        ui::Icon::Question,
        TextoPreguntaGuardar(m_maestro && m_maestro->State() == db::DatasetState::Insert),
        ui::Yes | ui::No | ui::Cancel, this);
    // A refused save returns false, so the caller stays on the record just as with Cancel.
    if (r == ui::Yes)
        return Guardar();
    if (r == ui::No) {
        Cancelar();
        return true;
    }
    return false;
}

bool TFormNavegable::saveRow(db::Dataset &ds)
{
    // The master is recognised by address: another dataset over the same table would be posted
    // directly.
    if (&ds == m_maestro)
        return Guardar();
    ds.Post();
    return true;
}

void TFormNavegable::Cerrar()
{
    // Closing the MDI frame also closes the widget inside it, so closeEvent and its prompt run on
    // both paths.
    if (QMdiSubWindow *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        s->close();
    else
        close();
}

void TFormNavegable::closeEvent(QCloseEvent *e)
{
    // Starts as false so that an error while asking or saving keeps the window open with its
    // edits.
    bool sigue = false;
    ui::guarded(this, [&] { sigue = PreguntaGuardar(); });
    if (!sigue) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// The buttons belong to this window, but the returned layout has no parent until the caller places
// it. The buttons in propios are only positioned; connecting them is up to the window.
QHBoxLayout *TFormNavegable::BarraBotones(const QString &temaAyuda, const QString &archivado,
                                          const QList<QPushButton *> &propios)
{
    auto *barra = new QHBoxLayout;
    auto boton = [&](const char *t) {
        auto *b = new QPushButton(QString::fromUtf8(t), this);
        barra->addWidget(b);
        return b;
    };
    BotonCerrar = boton("&Cerrar");
    BotonImprimir = boton("&Impr.");
    BotonAyuda = boton("A&yud.");
    BotonOpciones = boton("&Opc.");
    BotonOpciones->setEnabled(false);
    barra->addStretch();
    for (QPushButton *b : propios)
        barra->addWidget(b);
    BotonNuevo = boton("&Nuev.");
    BotonEliminar = boton("&Elimin.");
    BotonArchivar = boton("&Arch.");
    // The strings and functions are captured by value because a click comes long after this method
    // has returned.
    auto con = [this](QPushButton *b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
    };
    con(BotonCerrar, [this] { Cerrar(); });
    con(BotonImprimir, [this] { Imprimir(); });
    con(BotonAyuda, [this, temaAyuda] { AbreAyuda(this, temaAyuda); });
    con(BotonNuevo, [this] { Nuevo(); });
    con(BotonEliminar, [this] { Eliminar(); });
    con(BotonArchivar, [this, archivado] {
        // A save that stored nothing does not say it did.
        const bool cambios = HayCambios();
        if (Guardar() && cambios)
            ui::info(archivado, this);
    });
    return barra;
}
