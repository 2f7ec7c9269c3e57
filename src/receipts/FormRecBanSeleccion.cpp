/*
 * Builds two modal dialogs for bank receipts: one gathers the criteria that select them, the other
 * asks for the destination directory and file. In the first, the constructor lays out the shared
 * inputs plus an entity code and three receipt types, and accepting turns them all into one
 * condition, kept in the dialog until the caller's function fetches it. The second is assembled
 * inside a single function and hands back the typed text. Both functions return an empty result
 * when the user cancels.
 */
#include "FormRecBanSeleccion.h"

#include "platform/ui/Dialogs.h"
#include "receipts/CamposSeleccionRecibos.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Decodes captions holding characters outside ASCII, such as "ó" and "·", so the source has to
// stay in UTF-8.
QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TFormRecBanSeleccion::TFormRecBanSeleccion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRecBanSeleccion"));
    setWindowTitle(texto("Recibos banco · Selección"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    // The shared inputs go into the same grid, so they must stay clear of rows 4 and 5, filled
    // below. The dialog's own pointers are aliases of those inputs, not copies.
    m_campos = new TCamposSeleccionRecibos(g, {QStringLiteral("A")}, this);
    ComboSubagente = m_campos->ComboSubagente;
    ComboCompania = m_campos->ComboCompania;
    EditEfectoDesde = m_campos->EditEfectoDesde;
    EditEfectoHasta = m_campos->EditEfectoHasta;
    EditCargoDesde = m_campos->EditCargoDesde;
    EditCargoHasta = m_campos->EditCargoHasta;
    EditEntidad = new QLineEdit;
    EditEntidad->setMaxLength(4);
    EditEntidad->setMaximumWidth(60);
    // Zero to four digits pass, so a blank or a short code such as "49" is accepted and reaches
    // the criteria unpadded.
    EditEntidad->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,4}")), EditEntidad));
    g->addWidget(new QLabel(QStringLiteral("Entidad")), 4, 0);
    g->addWidget(EditEntidad, 4, 1);
    auto *tipos = new QGroupBox(QStringLiteral("Tipo recibo"));
    auto *ht = new QHBoxLayout(tipos);
    CheckProduccion = new QCheckBox(texto("(P) Producción"));
    CheckCartera = new QCheckBox(QStringLiteral("(C) Cartera"));
    CheckSuplementos = new QCheckBox(QStringLiteral("(S) Suplementos"));
    for (QCheckBox *c : {CheckProduccion, CheckCartera, CheckSuplementos}) {
        c->setChecked(true);
        ht->addWidget(c);
    }
    g->addWidget(tipos, 5, 0, 1, 4);
    g->setColumnStretch(3, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BAceptar = new QPushButton(QStringLiteral("&Acept."));
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    BAyuda = new QPushButton(QStringLiteral("A&yud."));
    b->addWidget(BAceptar);
    b->addWidget(BCerrar);
    b->addWidget(BAyuda);
    v->addLayout(b);
    // The dialog closes as accepted only once the condition has been built; a refusal leaves it
    // open with the inputs intact.
    connect(BAceptar, &QPushButton::clicked, this, [this] {
        if (Aceptar())
            accept();
    });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormRecBanSeleccion::Aceptar()
{
    // At least one type must be ticked; the return comes before m_condicion is touched.
    if (!CheckProduccion->isChecked() && !CheckCartera->isChecked() &&
        !CheckSuplementos->isChecked()) {
        ui::error(QStringLiteral("Marque algún tipo de recibo."), this);
        return false;
    }
    CriteriosSeleccion c;
    m_campos->Lee(c);
    c.entidad = EditEntidad->text().trimmed();
    c.produccion = CheckProduccion->isChecked();
    c.cartera = CheckCartera->isChecked();
    c.suplementos = CheckSuplementos->isChecked();
    m_condicion = CondicionRecibosRemesa(c);
    return true;
}

CondicionSeleccion SeleccionaRecibosRemesa(QWidget *parent)
{
    TFormRecBanSeleccion d(parent);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return {};
    return d.Condicion();
}

// Returns the trimmed path without checking that it exists. Cancelling and accepting a blank field
// both give an empty string, so the caller cannot tell them apart.
QString SeleccionaDestinoRemesa(const QString &propuesto, QWidget *parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("FormRecBanDisco"));
    d.setWindowTitle(QStringLiteral("Recibos domiciliados"));
    auto *v = new QVBoxLayout(&d);
    v->addWidget(new QLabel(QStringLiteral(
        "Escriba el nombre del directorio y fichero destino de los Recibos domiciliados.")));
    auto *h = new QHBoxLayout;
    auto *l = new QLabel(QStringLiteral("&Destino"));
    auto *e = new QLineEdit(propuesto);
    e->setObjectName(QStringLiteral("EditDestino"));
    e->setMinimumWidth(360);
    l->setBuddy(e);
    h->addWidget(l);
    h->addWidget(e, 1);
    v->addLayout(h);
    auto *b = new QHBoxLayout;
    b->addStretch();
    auto *gen = new QPushButton(QStringLiteral("&Gen."));
    gen->setObjectName(QStringLiteral("ButtonGenerar"));
    gen->setToolTip(QStringLiteral("Generar"));
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"));
    auto *ayuda = new QPushButton(QStringLiteral("A&yud."));
    ayuda->setToolTip(QStringLiteral("Ayuda"));
    b->addWidget(gen);
    b->addWidget(cerrar);
    b->addWidget(ayuda);
    v->addLayout(b);
    QObject::connect(gen, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cerrar, &QPushButton::clicked, &d, &QDialog::reject);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return {};
    // The input belongs to the local dialog, which outlives the modal loop, so its text can still
    // be read here.
    return e->text().trimmed();
}
