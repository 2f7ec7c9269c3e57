/*
 * Builds two small modal dialogs that compute check characters while the user types. Both react to
 * textChanged: one rewrites its own edit with the letter added, the other fills a separate
 * read-only edit from three inputs. The Muestra functions create a dialog on the stack and run it
 * through ui::EjecutaModal, so nothing typed outlives the call.
 */
#include "Herramientas.h"

#include "Nif.h"
#include "platform/ui/Modal.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A framed panel with the look of a plastic card.
QFrame *tarjeta(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    // A plain child widget does not paint its own background, so without this the Window colour
    // set below would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(0xe8, 0xf0, 0xd8));
    panel->setPalette(p);
    return panel;
}

} // namespace

TFormLetraNif::TFormLetraNif(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nif"));
    setObjectName(QStringLiteral("FormLetraNif"));
    QFrame *panel = tarjeta(this);
    auto *titulo = new QLabel(QString::fromUtf8("Ministerio de Economía y Hacienda"), panel);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    EditNif = new QLineEdit(panel);
    EditNif->setObjectName(QStringLiteral("EditNif"));
    EditNif->setFrame(false);
    // Eight characters typed; the ninth is the letter added here.
    EditNif->setMaxLength(9);
    QFont fe = EditNif->font();
    fe.setPointSize(fe.pointSize() + 6);
    EditNif->setFont(fe);
    // setText emits textChanged again, so this handler re-enters itself. Pasting "x1234567" first
    // sets "X1234567" and returns; the nested call finds eight characters and adds the letter, and
    // the nine-character result matches neither test, which ends the chain.
    connect(EditNif, &QLineEdit::textChanged, this, [this](const QString &texto) {
        const QString mayusculas = texto.toUpper();
        if (mayusculas != texto) {
            EditNif->setText(mayusculas);
            return;
        }
        if (texto.size() == 8)
            EditNif->setText(LetraNif(texto));
    });
    auto *lp = new QVBoxLayout(panel);
    lp->addWidget(titulo);
    lp->addWidget(EditNif);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
}

void TFormLetraNif::showEvent(QShowEvent *event)
{
    // Runs at each show, so a reopened dialog starts empty. The clear also reaches the textChanged
    // handler, which does nothing with an empty text.
    EditNif->clear();
    EditNif->setFocus();
    QDialog::showEvent(event);
}

TFormDigControl::TFormDigControl(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Dígito de Control"));
    setObjectName(QStringLiteral("FormDigControl"));
    QFrame *panel = tarjeta(this);
    auto nueva = [panel](const char *nombre, int largo) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(nombre));
        e->setMaxLength(largo);
        return e;
    };
    EditEntidad = nueva("EditEntidad", 4);
    EditSucursal = nueva("EditSucursal", 4);
    EditDigito = nueva("EditDigito", 2);
    EditCuenta = nueva("EditCuenta", 10);
    EditDigito->setReadOnly(true);
    EditDigito->setFocusPolicy(Qt::ClickFocus); // the tab key skips it
    // EditDigito is left out because it holds the result: writing it must not start another
    // calculation.
    for (QLineEdit *e : {EditEntidad, EditSucursal, EditCuenta}) {
        connect(e, &QLineEdit::textChanged, this, &TFormDigControl::actualizaDigitos);
        connect(e, &QLineEdit::editingFinished, this, &TFormDigControl::actualizaDigitos);
    }
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Entidad"), EditEntidad);
    form->addRow(QStringLiteral("Sucursal"), EditSucursal);
    form->addRow(QStringLiteral("D.C."), EditDigito);
    form->addRow(QStringLiteral("Cuenta"), EditCuenta);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
}

void TFormDigControl::actualizaDigitos()
{
    // The lengths equal the limits set in the constructor, so 4 + 4 + 10 = 18 characters must be
    // in place before the two digits appear. Shortening one of the edits empties the result, so
    // old digits never stand beside an incomplete account.
    if (EditEntidad->text().size() == 4 && EditSucursal->text().size() == 4 &&
        EditCuenta->text().size() == 10)
        EditDigito->setText(
            DigitosCuenta(EditEntidad->text(), EditSucursal->text(), EditCuenta->text()));
    else
        EditDigito->clear();
}

void MuestraLetraNif(QWidget *parent)
{
    TFormLetraNif form(parent);
    ui::EjecutaModal(form);
}

void MuestraDigitoControl(QWidget *parent)
{
    TFormDigControl form(parent);
    ui::EjecutaModal(form);
}
