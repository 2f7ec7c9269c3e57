/*
 * Lays out a small print dialog whose combos hold the report, the order and the destination, and
 * hands printing over to what it shares with the print/send dialog. RellenaDestinos fills the
 * destinations and ImprimeInforme does the work for both buttons. The report itself comes from the
 * derived window through CreaInforme, which reads the combos at the moment a button is pressed.
 */
#include "ui/FormImprimirLote.h"

#include "platform/ui/ErrorReport.h"
#include "ui/FormImprimir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormImprimirLote::TFormImprimirLote(QWidget *parent, const QString &nombre, const QString &titulo,
                                     const QStringList &informes, const QStringList &ordenes)
    : QDialog(parent)
{
    setObjectName(nombre);
    setWindowTitle(titulo);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    ComboInforme = new QComboBox;
    ComboInforme->addItems(informes);
    ComboOrden = new QComboBox;
    ComboOrden->addItems(ordenes);
    ComboDestino = new QComboBox;
    RellenaDestinos(ComboDestino);
    auto *li = new QLabel(QStringLiteral("I&nforme"));
    li->setBuddy(ComboInforme);
    g->addWidget(li, 0, 0);
    g->addWidget(ComboInforme, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Ordenado")), 1, 0);
    g->addWidget(ComboOrden, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Impresora")), 2, 0);
    g->addWidget(ComboDestino, 2, 1);
    CheckTodo = new QCheckBox(QStringLiteral("Imprimir &todo"));
    g->addWidget(CheckTodo, 3, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    BCerrar->setToolTip(QStringLiteral("Cerrar"));
    BImprimir = new QPushButton(QStringLiteral("&Impr."));
    BImprimir->setToolTip(QStringLiteral("Imprimir"));
    BPrevisualizar = new QPushButton(QStringLiteral("Pre&v."));
    BPrevisualizar->setToolTip(QStringLiteral("Previsualizar"));
    for (QPushButton *p : {BCerrar, BImprimir, BPrevisualizar})
        b->addWidget(p);
    v->addLayout(b);
    // Ejecuta's own answer is dropped here: what decides the closing is whether guarded reports
    // that the call went through, so an error leaves the dialog open for another try.
    connect(BImprimir, &QPushButton::clicked, this, [this] {
        // The window closes after printing, also when the printer dialog was cancelled.
        if (ui::guarded(this, [&] { Ejecuta(false); }))
            accept();
    });
    connect(BPrevisualizar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Ejecuta(true); }); });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormImprimirLote::Ejecuta(bool previsualizar)
{
    // The derived class must return a report, as it is dereferenced unchecked. It is owned here
    // and lives until ImprimeInforme returns; no captions are set, hence the empty last argument.
    std::unique_ptr<report::Report> r = CreaInforme();
    return ImprimeInforme(this, *r, previsualizar, ComboDestino, PideArchivoPdfDialogo, [] {});
}
