#include "receipts/FormRecOpcInfEnviar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

QPointer<TFormRecOpcInfEnviar> FormRecOpcInfEnviar;

namespace {

struct Agrupacion
{
    const char *radio, *titulo, *campo, *texto, *codigo;
};

// Item, radio text, then AgrTitulo, AgrCampo, AgrTexto, AgrCodigo.
const Agrupacion kAgrupaciones[] = {
    {"Ninguno", "", "", "", ""},
    {"30, 45, 60 ó +90", "Período", "AgrDia", "AgrDia", ""},
    {"Tipo recibo", "Tipo recibo", "TipoRecibo", "TipoRecibo", ""},
    {"Autos y diversos", "Tipo (Autos/Diversos)", "Tipo", "Tipo", ""},
    {"Producto", "Producto", "IDProducto", "Producto", "IDProducto"},
    {"Ramo", "Ramo", "Ramo", "Ramo", "IDRamo"},
    {"Compañía", "Compañía", "Compania", "Compania", "IDCompania"},
    {"Sub/Agente", "Sub/Agente", "Subagente", "Subagente", "IDSubagente"},
    {"Cobrador", "Cobrador", "Cobrado", "Cobrado", "IDCobrador"},
    {"Inspector", "Inspector", "Inspector", "Inspector", "IDInspector"},
    {"Proveedor", "Proveedor", "Proveedor", "Proveedor", "IDProveedor"},
    {"Tomador", "Tomador", "Tomador", "Tomador", "IDTomador"},
    {"Forma de pago", "Forma de pago", "FormaPago", "FormaPago", ""},
    {"Estado", "Estado", "Estado", "Estado", ""},
    {"Motivo anulación", "Motivo", "MotivoAnulaNombre", "MotivoAnulaNombre", "MotivoAnula"},
    {"Uso riesgo", "Uso riesgo", "UsoRiesgo", "UsoRiesgo", "IDUsoRiesgo"},
    {"Clase riesgo", "Clase riesgo", "ClaseRiesgo", "ClaseRiesgo", "IDClaseRiesgo"},
    {"Población", "Población", "Poblacion", "Poblacion", "IDPoblacion"},
    {"Provincia", "Provincia", "Provincia", "Provincia", "IDProvincia"},
    {"Profesión", "Profesión", "Profesion", "Profesion", "IDProfesion"},
};

} // namespace

TFormRecOpcInfEnviar::TFormRecOpcInfEnviar(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormRecOpcInfEnviar"));
    setWindowTitle(QStringLiteral("Opciones informe recibos"));
    auto *v = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    auto *pag = new QWidget;
    auto *pv = new QVBoxLayout(pag);
    CheckBoxSep = new QCheckBox;
    CheckBoxSep->setObjectName(QStringLiteral("CheckBoxSep"));
    pv->addWidget(CheckBoxSep);
    auto *det = new QGroupBox(QStringLiteral("Incluir &detalle de:"));
    auto *dv = new QVBoxLayout(det);
    CheckBoxRecAnt = new QCheckBox(QStringLiteral("Recibo anterior"));
    CheckBoxRecAnt->setObjectName(QStringLiteral("CheckBoxRecAnt"));
    CheckBoxTes = new QCheckBox;
    CheckBoxTes->setObjectName(QStringLiteral("CheckBoxTes"));
    dv->addWidget(CheckBoxRecAnt);
    dv->addWidget(CheckBoxTes);
    pv->addWidget(det);
    auto *agr = new QGroupBox(QStringLiteral("A&grupado por"));
    auto *g = new QGridLayout(agr);
    RadioGroupAgr = new QButtonGroup(this);
    const int n = int(std::size(kAgrupaciones));
    const int filas = (n + 1) / 2;
    for (int i = 0; i < n; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(kAgrupaciones[i].radio));
        RadioGroupAgr->addButton(r, i);
        g->addWidget(r, i % filas, i / filas);
    }
    RadioGroupAgr->button(0)->setChecked(true);
    pv->addWidget(agr);
    pv->addStretch(1);
    tabs->addTab(pag, QStringLiteral("Opciones"));
    v->addWidget(tabs);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    BitBtnAce = new QPushButton(QStringLiteral("&Aceptar"));
    BitBtnAce->setDefault(true);
    BitBtnCan = new QPushButton(QStringLiteral("&Cancelar"));
    h->addWidget(BitBtnAce);
    h->addWidget(BitBtnCan);
    v->addLayout(h);
    connect(BitBtnAce, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCan, &QPushButton::clicked, this, &QDialog::reject);
    FormRecOpcInfEnviar = this;
}

TFormRecOpcInfEnviar::~TFormRecOpcInfEnviar() = default;

void TFormRecOpcInfEnviar::Guarda()
{
    Separado = CheckBoxSep->isChecked();
    const int i = qMax(0, RadioGroupAgr->checkedId());
    const Agrupacion &a = kAgrupaciones[i];
    AgrTitulo = QString::fromUtf8(a.titulo);
    AgrCampo = QString::fromUtf8(a.campo);
    AgrTexto = QString::fromUtf8(a.texto);
    AgrCodigo = QString::fromUtf8(a.codigo);
}

void TFormRecOpcInfEnviar::done(int r)
{
    if (r == QDialog::Accepted)
        Guarda();
    QDialog::done(r);
}
