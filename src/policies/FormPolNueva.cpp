/*
 * Asks which kind of policy to create and returns the answer as an int. PreguntaTipoPoliza runs
 * the dialog modally and reads its result and Tipo, which the accept button fills from the checked
 * radio button before the dialog closes.
 */
#include "policies/FormPolNueva.h"

#include "ui/Modal.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormPolNueva::TFormPolNueva(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPolNueva"));
    setWindowTitle(QStringLiteral("Póliza nueva"));
    auto *l = new QVBoxLayout(this);
    auto *grupo = new QGroupBox(QStringLiteral("&Tipo"), this);
    auto *lg = new QVBoxLayout(grupo);
    RadioGroupTipo = new QButtonGroup(this);
    int i = 0;
    for (const QString &t :
         {QStringLiteral("Individual"), QStringLiteral("Reemplazo"), QStringLiteral("Colectiva"),
          QStringLiteral("Certificado a colectiva")}) {
        auto *r = new QRadioButton(t, grupo);
        // Ids run 0 to 3 in list order and are the values of TipoPolizaNueva, so texts and enum
        // keep the same order: "Colectiva" is third and answers 2.
        RadioGroupTipo->addButton(r, i++);
        lg->addWidget(r);
    }
    RadioGroupTipo->button(0)->setChecked(true);
    l->addWidget(grupo);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnAce = new QPushButton(QStringLiteral("&Acept."), this);
    BitBtnAce->setDefault(true);
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"), this);
    botones->addWidget(BitBtnAce);
    botones->addWidget(BitBtnCer);
    l->addLayout(botones);
    connect(BitBtnAce, &QPushButton::clicked, this, [this] {
        // Stored before accept, so Tipo holds the choice once the modal run ends.
        m_tipo = RadioGroupTipo->checkedId();
        accept();
    });
    connect(BitBtnCer, &QPushButton::clicked, this, [this] {
        m_tipo = kPolizaNinguna;
        reject();
    });
    setFixedSize(sizeHint());
}

int PreguntaTipoPoliza()
{
    TFormPolNueva d;
    ui::EjecutaModal(d);
    // Any way of closing other than "Acept." leaves no choice.
    return d.result() == QDialog::Accepted ? d.Tipo() : int(kPolizaNinguna);
}
