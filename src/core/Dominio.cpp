#include "Dominio.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

const QVector<TipoVia> &TiposVia()
{
    static const QVector<TipoVia> tipos = {
        {"Alameda", "AL"},   {"Apartamento", "AP"}, {"Avenida", "AV"},      {"Barrio", "BO"},
        {"Bloque", "BL"},    {"Calle", "CL"},       {"Camino", "CM"},       {"Carretera", "CA"},
        {"Carretera", "CR"}, {"Caserio", "CS"},     {"Chalet", "CH"},       {"Colonia", "CO"},
        {"Cuesta", "CT"},    {"Edificio", "ED"},    {"Glorieta", "GL"},     {"Grupo", "GR"},
        {"Lugar", "LG"},     {"Manzana", "MZ"},     {"Mercado", "MC"},      {"Municipio", "MN"},
        {"Parque", "PQ"},    {"Pasaje", "PJ"},      {"Paseo", "PS"},        {"Plaza", "PA"},
        {"Poblado", "PB"},   {"Polígono", "PG"},    {"Prolongación", "PR"}, {"Rambla", "RB"},
        {"Ronda", "RD"},     {"Travesía", "TR"},    {"Urbanización", "UR"},
    };
    return tipos;
}

bool EsTipoVia(const QString &texto)
{
    for (const TipoVia &t : TiposVia())
        if (texto.compare(QLatin1String(t.codigo), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString MayusculasSinAcentos(const QString &texto)
{
    QString s = QLocale(QLocale::Spanish, QLocale::Spain).toUpper(texto);
    static const QString acentos = QString::fromUtf8("ÁÉÍÓÚ");
    static const QString simples = QStringLiteral("AEIOU");
    for (int i = 0; i < acentos.size(); ++i)
        s.replace(acentos[i], simples[i]);
    return s;
}

QString NombreDeValor(const QString &lista, const QString &valor)
{
    // Items are separated by commas outside double quotes; quotes only group.
    QStringList items;
    QString actual;
    bool comillas = false;
    for (QChar c : lista) {
        if (c == '"')
            comillas = !comillas;
        else if (c == ',' && !comillas) {
            items << actual;
            actual.clear();
        } else
            actual += c;
    }
    items << actual;
    for (const QString &item : items) {
        const int igual = item.indexOf('=');
        if (igual < 0)
            continue;
        if (item.mid(igual + 1) == valor)
            return item.left(igual);
    }
    return {};
}

Version VersionPrograma()
{
    Version v;
    const QStringList partes = QCoreApplication::applicationVersion().split('.');
    int *campos[] = {&v.mayor, &v.menor, &v.revision, &v.compilacion};
    for (int i = 0; i < 4 && i < partes.size(); ++i)
        *campos[i] = partes[i].toInt();
    return v;
}

QString TextoVersion()
{
    const Version v = VersionPrograma();
    return QStringLiteral("(%1.%2.%3.%4)")
        .arg(v.mayor)
        .arg(v.menor)
        .arg(v.revision)
        .arg(v.compilacion);
}

QString ComponeNombrePatrimonio(QChar tipo, const QString &clase, const QString &matricula,
                                const QString &estadoCivil, const QString &nombre,
                                const QString &direccion)
{
    const QString dos = QStringLiteral("%1 %2");
    const QString tres = QStringLiteral("%1 %2 %3");
    switch (tipo.unicode()) {
    case 'P':
        return tres.arg(clase, estadoCivil, nombre);
    case 'T':
    case 'O':
    case 'B':
    case 'C':
    case 'S':
    case 'L':
        return dos.arg(clase, nombre);
    case 'V':
    case 'E':
    case 'M':
    case 'A':
    case 'D':
        return tres.arg(clase, matricula, nombre);
    case 'I':
        return dos.arg(clase, direccion);
    default:
        return {};
    }
}

TFormVia::TFormVia(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tipo de via"));
    setObjectName(QStringLiteral("FormVia"));
    ListBoxVia = new QListWidget(this);
    ListBoxVia->setObjectName(QStringLiteral("ListBoxVia"));
    for (const TipoVia &t : TiposVia())
        ListBoxVia->addItem(QString::fromUtf8(t.nombre) + '\t' + QLatin1String(t.codigo));
    ListBoxVia->setSortingEnabled(true);
    ListBoxVia->sortItems();
    auto *aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    aceptar->setDefault(true);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(aceptar);
    botones->addWidget(cerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBoxVia);
    layout->addLayout(botones);
}

QString SeleccionaTipoVia(QWidget *parent)
{
    TFormVia form(parent);
    if (form.exec() != QDialog::Accepted)
        return {};
    QListWidgetItem *item = form.ListBoxVia->currentItem();
    if (!item || !item->isSelected())
        return {};
    return item->text().right(2);
}
