/*
 * Watches one field of a data source and, after a save that touched it, offers to apply the new
 * value from a chosen date. The signals only keep a flag; the window calls Pregunta once its
 * record is saved, and that asks for the date and runs the supplied routine in a transaction. A
 * true result means the routine ran and was committed.
 */
#include "ui/CascadaRetencion.h"

#include "core/DApp.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TCascadaRetencion::TCascadaRetencion(db::DataSource *fuente, const QString &campo,
                                     const QString &indicaciones, Aplica aplica, QObject *parent)
    : QObject(parent), m_fuente(fuente), m_campo(campo), m_indicaciones(indicaciones),
      m_aplica(std::move(aplica))
{
    connect(fuente, &db::DataSource::stateChanged, this, [this] {
        // A new edit or an insert starts afresh; the save keeps the flag for the question.
        db::Dataset *ds = m_fuente->dataset();
        if (ds && ds->Active() && ds->Editing())
            m_cambiada = false;
    });
    connect(fuente, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
        db::Dataset *ds = m_fuente->dataset();
        // Only changes made while editing an existing record count; an insert never raises the
        // flag. It records that the field was touched, not that its value differs, so typing the
        // old value back still leads to the question.
        if (f && ds && ds->State() == db::DatasetState::Edit &&
            f->FieldName().compare(m_campo, Qt::CaseInsensitive) == 0)
            m_cambiada = true;
    });
}

// Hands out a reference to one static function shared by all instances. While it is set, its
// answer replaces the dialog, with nullopt standing for No.
std::function<std::optional<QDate>()> &TCascadaRetencion::RespuestaPrueba()
{
    static std::function<std::optional<QDate>()> f;
    return f;
}

bool TCascadaRetencion::Pregunta(QWidget *padre)
{
    if (!m_cambiada)
        return false;
    // Cleared before asking, so neither a No nor an error brings the question back for the same
    // save.
    m_cambiada = false;
    const std::optional<QDate> desde =
        RespuestaPrueba() ? RespuestaPrueba()() : PreguntaFechaRetencion(padre, m_indicaciones);
    if (!desde)
        return false;
    if (!desde->isValid())
        throw db::Error(QStringLiteral("Fecha no válida."));
    {
        // The inner block ends the hourglass and the transaction before the closing message
        // appears.
        ui::HourglassGuard reloj;
        // Reads the value from the dataset's current record, which must still be the one just
        // saved.
        const double r = m_fuente->dataset()->FieldByName(m_campo).AsFloat();
        db::Transaction t(DApp->Base());
        m_aplica(r, *desde);
        // Reached only when the routine returns normally; an exception from it skips both the
        // commit and the message.
        t.commit();
    }
    ui::info(QStringLiteral("Retenciones modificadas."), padre);
    return true;
}

std::optional<QDate> PreguntaFechaRetencion(QWidget *padre, const QString &indicaciones)
{
    QDialog d(padre);
    d.setWindowTitle(QStringLiteral("Modificar retenciones"));
    auto *v = new QVBoxLayout(&d);
    auto *instruccion = new QLabel(QStringLiteral("¿Modificar retenciones en recibos?"), &d);
    QFont f = instruccion->font();
    f.setBold(true);
    instruccion->setFont(f);
    v->addWidget(instruccion);
    v->addWidget(new QLabel(QStringLiteral("A partir de la fecha de efecto"), &d));
    auto *fecha = new QDateEdit(QDate::currentDate(), &d);
    fecha->setCalendarPopup(true);
    fecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    v->addWidget(fecha);
    auto *mas = new QToolButton(&d);
    mas->setText(QStringLiteral("Indicaciones"));
    mas->setCheckable(true);
    mas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mas->setArrowType(Qt::RightArrow);
    v->addWidget(mas);
    auto *texto = new QLabel(indicaciones, &d);
    texto->setWordWrap(true);
    // The longer explanation starts hidden; the arrow button shows it and turns to match.
    texto->setVisible(false);
    v->addWidget(texto);
    QObject::connect(mas, &QToolButton::toggled, texto, [mas, texto](bool on) {
        texto->setVisible(on);
        mas->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &d);
    botones->button(QDialogButtonBox::Yes)->setText(QStringLiteral("&Sí"));
    botones->button(QDialogButtonBox::No)->setText(QStringLiteral("&No"));
    QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(botones);
    // No, Escape and closing the window all give nullopt, which Pregunta treats as leaving the
    // receipts alone.
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return std::nullopt;
    return fecha->date();
}
