#include "FormRecBanSeleccion.h"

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
#include <QRegularExpressionValidator>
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

void elige(QComboBox *c, int codigo)
{
    const int i = c->findData(codigo);
    if (i >= 0)
        c->setCurrentIndex(i);
}

} // namespace

TFormRecBanSeleccion::TFormRecBanSeleccion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRecBanSeleccion"));
    setWindowTitle(texto("Recibos banco · Selección"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    ComboSubagente = new QComboBox;
    llena(ComboSubagente,
          QStringLiteral("SELECT Codigo, Subagente FROM Subagent WHERE Estado = 'A' "
                         "ORDER BY Subagente"));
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
    EditEntidad = new QLineEdit;
    EditEntidad->setMaxLength(4);
    EditEntidad->setMaximumWidth(60);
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
    connect(BAceptar, &QPushButton::clicked, this, [this] {
        if (Aceptar())
            accept();
    });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormRecBanSeleccion::Aceptar()
{
    if (!CheckProduccion->isChecked() && !CheckCartera->isChecked() &&
        !CheckSuplementos->isChecked()) {
        ui::error(QStringLiteral("Marque algún tipo de recibo."), this);
        return false;
    }
    CriteriosSeleccion c;
    c.subagente = ComboSubagente->currentData().toInt();
    c.compania = ComboCompania->currentData().toInt();
    c.entidad = EditEntidad->text().trimmed();
    c.efectoDesde = leeFecha(EditEfectoDesde);
    c.efectoHasta = leeFecha(EditEfectoHasta);
    c.cargoDesde = leeFecha(EditCargoDesde);
    c.cargoHasta = leeFecha(EditCargoHasta);
    c.produccion = CheckProduccion->isChecked();
    c.cartera = CheckCartera->isChecked();
    c.suplementos = CheckSuplementos->isChecked();
    m_condicion = CondicionRecibosRemesa(c);
    return true;
}

bool TFormRecBanSeleccion::eventFilter(QObject *o, QEvent *e)
{
    auto *c = qobject_cast<QComboBox *>(o);
    if (c && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            const int actual = c->currentData().toInt();
            const int elegido =
                c == ComboSubagente
                    ? SeleccionaSubAgenteFiltro(actual, QStringLiteral("Estado='A'"))
                    : SeleccionaCompania(actual);
            if (elegido != 0)
                elige(c, elegido);
            return true;
        }
        if (k == Qt::Key_Escape) {
            c->setCurrentIndex(0);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

CondicionSeleccion SeleccionaRecibosRemesa(QWidget *parent)
{
    TFormRecBanSeleccion d(parent);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return {};
    return d.Condicion();
}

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
    return e->text().trimmed();
}
