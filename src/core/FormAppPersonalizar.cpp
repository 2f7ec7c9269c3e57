/*
 * Edits the firm's letterhead data in a modal dialog. Three parallel lists tie it together by
 * position: the widgets from edits(), the members from campo() and the file keys in kClaves. The
 * constructor fills the widgets from the global DatosMembrete, and BitBtnAceClick takes them
 * through a working copy to the settings file and then back to the global. A field added to one
 * list has to be added to the other two at the same position.
 */
#include "FormAppPersonalizar.h"

#include "Acciones.h"
#include "Anfitrion.h"
#include "Ayuda.h"
#include "Configuracion.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The keys of [Personalizacion] in the order they are written, beside the edits.
const char *const kClaves[] = {"Via",       "Direccion", "Postal",    "Poblacion",
                               "Provincia", "Telefono1", "Telefono2", "Fax",
                               "Web",       "Email",     "RM",        "Dgs"};

// Gives the address of the member at position i, in the order of kClaves, so that loops can read
// and write members by index: 0 is Via, 8 is Web. The pointer is good as long as m lives, and i
// must be 0 to 11, as it is not checked here.
QString *campo(TDatosMembrete &m, int i)
{
    QString *campos[] = {&m.Via,       &m.Direccion, &m.Postal,    &m.Poblacion,
                         &m.Provincia, &m.Telefono1, &m.Telefono2, &m.Fax,
                         &m.Web,       &m.Email,     &m.RM,        &m.Dgs};
    return campos[i];
}

// A static object: it is constructed at program start and ties the action's name to a function
// that opens the dialog over the host's window.
RegistroAccion regAccion("ActionPerAplicacion",
                         [](TAnfitrion &f) { AbrePersonalizar(f.Ventana()); });

} // namespace

TFormAppPersonalizar::TFormAppPersonalizar(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAppPersonalizar"));
    setWindowTitle(QStringLiteral("Personalizar aplicación"));

    auto *identidad = new QGroupBox(this);
    auto *gi = new QGridLayout(identidad);
    auto etiqueta = [&](int fila, const QString &titulo, const QString &valor) {
        gi->addWidget(new QLabel(titulo, identidad), fila, 0);
        auto *l = new QLabel(valor, identidad);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        gi->addWidget(l, fila, 1);
        return l;
    };
    LabelTit = etiqueta(0, QStringLiteral("Titular"), NombreTitular);
    LabelCom = etiqueta(1, QStringLiteral("Nombre comercial"), NombreComercial);
    LabelNif = etiqueta(2, QStringLiteral("Nif o Cif"), NifMediador);
    gi->setColumnStretch(1, 1);

    auto *datos = new QGroupBox(this);
    auto *g = new QGridLayout(datos);
    // Each col stands for two grid columns, label then edit: col 1 puts the label in column 2 and
    // the edit in column 3. A width of 0 leaves the edit free to grow.
    auto edit = [&](int fila, int col, const QString &titulo, int ancho = 0) {
        auto *e = new QLineEdit(datos);
        auto *l = new QLabel(titulo, datos);
        l->setBuddy(e);
        g->addWidget(l, fila, col * 2);
        g->addWidget(e, fila, col * 2 + 1);
        if (ancho > 0)
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * ancho + 16);
        return e;
    };
    EditVia = edit(0, 0, QStringLiteral("Via"), 4);
    EditVia->setMaxLength(2);
    EditDir = edit(0, 1, QStringLiteral("Dirección"));
    EditPos = edit(1, 0, QStringLiteral("C. Postal"), 6);
    EditPob = edit(1, 1, QStringLiteral("Población"));
    EditPrv = edit(2, 1, QStringLiteral("Provincia"));
    EditTlf1 = edit(3, 0, QStringLiteral("Teléfono 1"), 12);
    EditTlf2 = edit(3, 1, QStringLiteral("Teléfono 2"));
    EditFax = edit(4, 0, QStringLiteral("Fax"), 12);
    EditWeb = edit(5, 0, QStringLiteral("Página web"));
    EditEmail = edit(6, 0, QStringLiteral("Correo electrónico"));
    EditRM = edit(7, 0, QStringLiteral("Registro mercantil"));
    EditDgs = edit(8, 0, QStringLiteral("Nº D.G.S."), 12);
    // The long ones take the whole row.
    for (QLineEdit *e : {EditWeb, EditEmail, EditRM}) {
        // Moved from its single cell to span columns 1 to 3. The rows 5, 6 and 7 repeat those
        // given to edit() above and must change with them.
        g->removeWidget(e);
        const int fila = e == EditWeb ? 5 : e == EditEmail ? 6 : 7;
        g->addWidget(e, fila, 1, 1, 3);
    }
    g->setColumnStretch(3, 1);

    BitBtnAce = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnAce->setToolTip(QStringLiteral("Aceptar cambios"));
    BitBtnCan = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnCan->setToolTip(QStringLiteral("Cancelar cambios"));
    BitBtnAyu = new QPushButton(QStringLiteral("F1 A&yuda"), this);
    BitBtnAyu->setToolTip(QStringLiteral("Ayuda"));
    BitBtnAyu->setShortcut(QKeySequence(Qt::Key_F1));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BitBtnAce);
    botones->addWidget(BitBtnCan);
    botones->addWidget(BitBtnAyu);

    auto *v = new QVBoxLayout(this);
    v->addWidget(identidad);
    v->addWidget(datos);
    v->addLayout(botones);
    resize(560, sizeHint().height());

    const QList<QLineEdit *> es = edits();
    TDatosMembrete m = DatosMembrete;
    for (int i = 0; i < es.size(); ++i)
        es[i]->setText(*campo(m, i));
    // Accept stays off until the user types: setText does not emit textEdited, so filling the
    // edits does not enable it.
    BitBtnAce->setEnabled(false);
    for (QLineEdit *e : es)
        connect(e, &QLineEdit::textEdited, this, [this] { BitBtnAce->setEnabled(true); });
    // The street type is typed in capitals.
    connect(EditVia, &QLineEdit::textEdited, this, [this](const QString &t) {
        // setText moves the cursor to the end, so its position is kept and put back; typing in the
        // middle of the text would otherwise jump. As setText emits no textEdited, this does not
        // call itself again.
        const int pos = EditVia->cursorPosition();
        EditVia->setText(t.toUpper());
        EditVia->setCursorPosition(pos);
    });
    connect(BitBtnAce, &QPushButton::clicked, this, &TFormAppPersonalizar::BitBtnAceClick);
    connect(BitBtnCan, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnAyu, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("82660")); });
}

QList<QLineEdit *> TFormAppPersonalizar::edits() const
{
    return {EditVia,  EditDir, EditPos, EditPob,   EditPrv, EditTlf1,
            EditTlf2, EditFax, EditWeb, EditEmail, EditRM,  EditDgs};
}

void TFormAppPersonalizar::BitBtnAceClick()
{
    ui::guarded(this, [this] {
        const QList<QLineEdit *> es = edits();
        // Starts from the current data, so a member without an edit would keep its value.
        TDatosMembrete m = DatosMembrete;
        for (int i = 0; i < es.size(); ++i)
            *campo(m, i) = es[i]->text().trimmed();
        sys::IniFile ini(ArchivoConfiguracion(), sys::IniFile::Mode::Buffered);
        const QString seccion = QStringLiteral("Personalizacion");
        for (int i = 0; i < es.size(); ++i)
            ini.writeString(seccion, QLatin1String(kClaves[i]), *campo(m, i));
        // The file is written before the global changes and the dialog closes: if writing throws,
        // neither of those is done.
        ini.flush();
        DatosMembrete = m;
        accept();
    });
}

void AbrePersonalizar(QWidget *owner)
{
    TFormAppPersonalizar f(owner);
    ui::EjecutaModal(f);
}
