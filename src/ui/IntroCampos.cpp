/*
 * Attaches helpers to bound edits: an event filter that makes Enter open a date picker or a
 * calculator, and a handler that completes a NIF after the edit has written it. Filter and
 * connection both live as long as the edit, so the caller keeps nothing.
 */
#include "ui/IntroCampos.h"

#include "core/Calcula.h"
#include "core/Fechas.h"
#include "core/Nif.h"
#include "platform/db/Field.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldLink.h"

#include <QKeyEvent>
#include <QTimer>
#include <functional>

namespace {

class FiltroIntro : public QObject
{
public:
    // The edit becomes the filter's parent, so Qt deletes the filter with it and callers can drop
    // the pointer.
    FiltroIntro(ui::DBEdit *campo, std::function<void(ui::DBEdit &)> abre)
        : QObject(campo), m_campo(campo), m_abre(std::move(abre))
    {
        campo->installEventFilter(this);
    }

    // Enter is swallowed even when the commit fails or the field cannot be changed, so it never
    // reaches the edit itself; other keys pass through.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_campo || e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        // What was typed is written first, so that the helper opens on it.
        if (m_campo->pending() && !m_campo->commit())
            return true;
        if (m_campo->field() && !m_campo->isReadOnly() && m_campo->link()->canModify())
            ui::guarded(m_campo, [&] { m_abre(*m_campo); });
        return true;
    }

private:
    ui::DBEdit *m_campo;
    std::function<void(ui::DBEdit &)> m_abre;
};

} // namespace

void FechaConIntro(ui::DBEdit *campo)
{
    new FiltroIntro(campo, [](ui::DBEdit &c) {
        db::Field *f = c.field();
        const QDate actual = f->AsDate();
        const QDate elegida = SeleccionaFecha(actual, c.window());
        // edit() is tested last: an invalid date or the same date must not put the record in edit.
        if (!elegida.isValid() || elegida == actual || !c.link()->edit())
            return;
        f->SetAsDate(elegida);
    });
}

void CalculadoraConIntro(ui::DBEdit *campo)
{
    new FiltroIntro(campo, [](ui::DBEdit &c) { CalculaEnCampo(c); });
}

void NifConLetra(ui::DBEdit *campo)
{
    QObject::connect(campo, &ui::DBEdit::fieldWritten, campo, [campo] {
        db::Field *f = campo->field();
        if (!f || !campo->link()->editing())
            return;
        if (!ui::guarded(campo, [&] { PonLetraNif(*f); }))
            return;
        // The value stands: the warning waits until what the user asked for (leaving the
        // edit, a click on "Guardar") is done, so that no window over it interrupts it.
        if (const QString aviso = AvisoLetraNif(f->AsString()); !aviso.isEmpty())
            ui::warningAfterAction(aviso, campo);
    });
}

void PonLetraNif(db::Field &nif)
{
    const QString conLetra = LetraNif(nif.AsString().trimmed().toUpper());
    // The comparison is with the raw text, so stray spaces or lower case also cause a write, while
    // a NIF already in its final form is not written again.
    if (conLetra != nif.AsString())
        nif.SetAsString(conLetra);
}
