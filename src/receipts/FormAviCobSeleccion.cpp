#include "FormAviCobSeleccion.h"

#include "core/DApp.h"
#include "platform/ui/Dialogs.h"
#include "ui/Modal.h"
#include "ui/Selecciona.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

QDate leeFecha(const QLineEdit *e)
{
    return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}

void llena(QComboBox *c, const QString &sql)
{
    c->clear();
    c->addItem(QString(), 0);
    const db::ResultSet rs = DApp->Base().select(sql);
    for (const auto &f : rs.rows)
        c->addItem(f.value(1).toString(), f.value(0).toInt());
}

const QString kFiltroSubagente = QStringLiteral("Estado='A' Or Estado='M'");

} // namespace

TFormAviCobSeleccion::TFormAviCobSeleccion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAviCobSeleccion"));
    setWindowTitle(texto("Aviso de cobro · Selección"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    ComboSubagente = new QComboBox;
    llena(ComboSubagente,
          QStringLiteral("SELECT Codigo, Subagente FROM Subagent WHERE Estado = 'A' OR "
                         "Estado = 'M' ORDER BY Subagente"));
    ComboCompania = new QComboBox;
    llena(ComboCompania, QStringLiteral("SELECT Codigo, Compania FROM Compania ORDER BY Compania"));
    for (QComboBox *c : {ComboSubagente, ComboCompania}) {
        c->setMinimumWidth(280);
        c->installEventFilter(this);
    }
    g->addWidget(new QLabel(QStringLiteral("Sub/agente o cobrador")), 0, 0);
    g->addWidget(ComboSubagente, 0, 1, 1, 3);
    g->addWidget(new QLabel(texto("Compañía")), 1, 0);
    g->addWidget(ComboCompania, 1, 1, 1, 3);
    auto fecha = [] {
        auto *e = new QLineEdit;
        e->setInputMask(QStringLiteral("99/99/0000;_"));
        e->setMaximumWidth(100);
        return e;
    };
    EditEfectoDesde = fecha();
    EditEfectoHasta = fecha();
    EditCargoDesde = fecha();
    EditCargoHasta = fecha();
    g->addWidget(new QLabel(QStringLiteral("F. efecto")), 2, 0);
    g->addWidget(EditEfectoDesde, 2, 1);
    g->addWidget(EditEfectoHasta, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha Cargo")), 3, 0);
    g->addWidget(EditCargoDesde, 3, 1);
    g->addWidget(EditCargoHasta, 3, 2);
    auto tres = [](const QString &t, const QString &ayuda) {
        auto *c = new QCheckBox(t);
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
        c->setToolTip(ayuda);
        return c;
    };
    CheckAviCobro = tres(QStringLiteral("Aviso de cobro"), QString());
    CheckCobCia = tres(texto("Cobr. Cía."), texto("Cobro Compañía"));
    CheckCobBan = tres(QStringLiteral("Cobr. Banco"), QStringLiteral("Cobro Banco"));
    auto *hm = new QHBoxLayout;
    hm->addWidget(CheckAviCobro);
    hm->addWidget(CheckCobCia);
    hm->addWidget(CheckCobBan);
    hm->addStretch();
    g->addLayout(hm, 4, 0, 1, 4);
    auto *tipos = new QGroupBox(QStringLiteral("Tipo recibo"));
    auto *ht = new QHBoxLayout(tipos);
    CheckProduccion = new QCheckBox(texto("(P) Producción"));
    CheckCartera = new QCheckBox(QStringLiteral("(C) Cartera"));
    CheckExtornos = new QCheckBox(QStringLiteral("(E) Extornos"));
    CheckSuplementos = new QCheckBox(QStringLiteral("(S) Suplementos"));
    for (QCheckBox *c : {CheckProduccion, CheckCartera, CheckExtornos, CheckSuplementos}) {
        c->setChecked(true);
        ht->addWidget(c);
    }
    g->addWidget(tipos, 5, 0, 1, 4);
    g->setColumnStretch(3, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BAceptar = new QPushButton(QStringLiteral("&Acept."));
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    b->addWidget(BAceptar);
    b->addWidget(BCerrar);
    v->addLayout(b);
    connect(BAceptar, &QPushButton::clicked, this, [this] {
        if (Aceptar())
            accept();
    });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormAviCobSeleccion::Aceptar()
{
    if (!CheckProduccion->isChecked() && !CheckCartera->isChecked() &&
        !CheckExtornos->isChecked() && !CheckSuplementos->isChecked()) {
        ui::error(texto("Marque algún tipo de recibo."), this);
        return false;
    }
    CriteriosAviso c;
    c.subagente = ComboSubagente->currentData().toInt();
    c.compania = ComboCompania->currentData().toInt();
    c.efectoDesde = leeFecha(EditEfectoDesde);
    c.efectoHasta = leeFecha(EditEfectoHasta);
    c.cargoDesde = leeFecha(EditCargoDesde);
    c.cargoHasta = leeFecha(EditCargoHasta);
    c.aviCobro = CheckAviCobro->checkState();
    c.cobCia = CheckCobCia->checkState();
    c.cobBan = CheckCobBan->checkState();
    c.produccion = CheckProduccion->isChecked();
    c.cartera = CheckCartera->isChecked();
    c.extornos = CheckExtornos->isChecked();
    c.suplementos = CheckSuplementos->isChecked();
    m_condicion = CondicionRecibosAviso(c);
    return true;
}

bool TFormAviCobSeleccion::eventFilter(QObject *o, QEvent *e)
{
    auto *c = qobject_cast<QComboBox *>(o);
    if (c && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            const int actual = c->currentData().toInt();
            const int elegido = c == ComboSubagente
                                    ? SeleccionaSubAgenteFiltro(actual, kFiltroSubagente)
                                    : SeleccionaCompania(actual);
            const int i = elegido != 0 ? c->findData(elegido) : -1;
            if (i >= 0)
                c->setCurrentIndex(i);
            return true;
        }
        if (k == Qt::Key_Escape) {
            c->setCurrentIndex(0);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

CondicionSeleccion SeleccionaRecibosAviso(QWidget *parent)
{
    TFormAviCobSeleccion d(parent);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return {};
    return d.Condicion();
}
