/*
 * Builds an options dialog whose radio buttons stand for report groupings, and works out the sort
 * order of a grouped list. The button ids are indexes into m_items, which is how Guarda gets from
 * the checked button to the four strings of its grouping. Closing goes through done, which calls
 * Guarda only on acceptance, so the public fields keep their earlier values after a cancel.
 */
#include "ui/FormOpcInfAgrupado.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Fields are added in priority order and the first spelling wins, compared without regard to case.
// For example "Entidad", "Fecha" and the window order {"fecha", " Codigo"} give Entidad, Fecha,
// Codigo. Empty names are skipped, so a list without separation or grouping passes an empty
// string.
QStringList OrdenAgrupado(const QString &separacion, const QString &agrupacion,
                          const QStringList &ventana)
{
    QStringList out;
    auto pon = [&out](const QString &f) {
        if (!f.isEmpty() && !out.contains(f, Qt::CaseInsensitive))
            out << f;
    };
    pon(separacion);
    pon(agrupacion);
    for (const QString &f : ventana)
        pon(f.trimmed());
    return out;
}

// The items are copied, but their char pointers are not duplicated: the texts must live as long as
// the dialog, because Guarda reads them later.
TFormOpcInfAgrupado::TFormOpcInfAgrupado(QWidget *owner, const QString &nombre,
                                         const QString &titulo,
                                         const QList<AgrupacionInforme> &items, bool separacion,
                                         int columnas)
    : QDialog(owner), m_items(items)
{
    setObjectName(nombre);
    setWindowTitle(titulo);
    auto *v = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    auto *pag = new QWidget;
    PaginaOpciones = new QVBoxLayout(pag);
    CheckBoxSep = new QCheckBox;
    CheckBoxSep->setObjectName(QStringLiteral("CheckBoxSep"));
    // The box exists even when it is not offered, so Guarda can read it unconditionally and finds
    // it unchecked.
    CheckBoxSep->setVisible(separacion);
    if (separacion)
        PaginaOpciones->addWidget(CheckBoxSep);
    auto *agr = new QGroupBox(QStringLiteral("A&grupado por"));
    auto *g = new QGridLayout(agr);
    RadioGroupAgr = new QButtonGroup(this);
    const int n = int(items.size());
    // Rounds up to get the rows per column, and the buttons then fill column by column. Five items
    // in two columns give (5 + 2 - 1) / 2 = 3 rows, so item 3 goes to row 0 of column 1.
    const int filas = (n + columnas - 1) / qMax(1, columnas);
    for (int i = 0; i < n; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(items[i].radio));
        RadioGroupAgr->addButton(r, i);
        g->addWidget(r, i % filas, i / filas);
    }
    if (n > 0)
        RadioGroupAgr->button(0)->setChecked(true);
    PaginaOpciones->addWidget(agr);
    PaginaOpciones->addStretch(1);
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
}

void TFormOpcInfAgrupado::Guarda()
{
    Separado = CheckBoxSep->isChecked();
    // checkedId is -1 when nothing is checked, which is taken as the first item; with no items the
    // grouping fields stay as they were.
    const int i = qMax(0, RadioGroupAgr->checkedId());
    if (i >= m_items.size())
        return;
    const AgrupacionInforme &a = m_items[i];
    AgrTitulo = QString::fromUtf8(a.titulo);
    AgrCampo = QString::fromUtf8(a.campo);
    AgrTexto = QString::fromUtf8(a.texto);
    AgrCodigo = QString::fromUtf8(a.codigo);
}

void TFormOpcInfAgrupado::done(int r)
{
    // Stores before the base class ends the dialog, so code waiting for the result already sees
    // the new choice.
    if (r == QDialog::Accepted)
        Guarda();
    QDialog::done(r);
}
