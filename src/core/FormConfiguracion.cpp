/*
 * Shows the program's settings in a four-page dialog, saves them and can send a trial mail with
 * them. The constructor builds the widgets, then carga fills them from the configuration globals,
 * the regional formats and, where available, the databases. No setting outside the window changes
 * until ActionAceptarExecute, which checks the input, sets globals, writes the settings file and
 * calls LeeConfiguracion. The trial mail works straight from the widgets, so mail settings can be
 * tried before they are saved.
 */
#include "FormConfiguracion.h"

#include "Acciones.h"
#include "Anfitrion.h"
#include "Ayuda.h"
#include "Configuracion.h"
#include "Cripta.h"
#include "DApp.h"
#include "Log.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/net/Errors.h"
#include "platform/sys/Formats.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/CarpetaDialogos.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

RegistroAccion regAccion("ActionConfiguracion",
                         [](TAnfitrion &f) { AbreConfiguracion(f.Ventana()); });

// A decimal number as the settings file and the window show it.
QString textoReal(double v, QChar separador)
{
    // Up to 12 significant digits, without trailing zeros: with a comma as separator 21.5 gives
    // "21,5" and 21.0 gives "21". No thousands separator is added.
    QString t = QString::number(v, 'g', 12);
    t.replace(QLatin1Char('.'), separador);
    return t;
}

double leeReal(const QLineEdit *e)
{
    // Reads with the separator now in force, the one carga wrote these numbers with, not the one
    // being typed in EditSeparadorDecimal.
    return ConvierteReal(e->text(), sys::formats().decimalSeparator);
}

// An account combo: "account title" rows; the account is the first word.
QString cuentaDe(const QComboBox *c)
{
    // Works on the visible text, so a chosen row and a typed account are read alike: "700 Ventas"
    // and "700" both give "700". An empty combo gives an empty account.
    return c->currentText().trimmed().section(QLatin1Char(' '), 0, 0);
}

// Selects the row whose stored data is the account. When no row matches, for instance because the
// chart could not be read, the account goes in as typed text, so saving through cuentaDe still
// keeps it.
void ponCuenta(QComboBox *c, const QString &cuenta)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == cuenta) {
            c->setCurrentIndex(i);
            return;
        }
    c->setEditText(cuenta);
}

// The width fits the given number of zeros in the edit's font plus 16 pixels: with 8-pixel digits,
// 6 characters make 64 pixels. This sets the size on screen, not the length of the text.
QLineEdit *corto(int caracteres, QWidget *padre = nullptr)
{
    auto *e = new QLineEdit(padre);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * caracteres + 16);
    return e;
}

} // namespace

// Turns RRGGBB into an integer with red in the lowest byte and blue in the third: "FF8000" gives
// 255 + 128 * 256 = 33023. The text must come without "#"; one that does not parse as hexadecimal
// gives 0, which is black.
int ColorDeHex(const QString &hex)
{
    bool ok = false;
    const uint rgb = hex.trimmed().toUInt(&ok, 16);
    if (!ok)
        return 0;
    const uint r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return int(r | (g << 8) | (b << 16));
}

TFormConfiguracion::TFormConfiguracion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormConfiguracion"));
    setWindowTitle(QStringLiteral("Configuración"));
    // carga writes into the widgets that construye makes, so this order is fixed.
    construye();
    carga();
    PageControlMas->setCurrentWidget(TabSheetGeneral);
}

// Creates the widgets and connections and leaves the current settings to carga. The pages are made
// without a parent and pass to the tab widget at the end; their inner widgets get a parent through
// the page's layout.
void TFormConfiguracion::construye()
{
    auto *barra = new QToolBar(this);
    barra->setOrientation(Qt::Vertical);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto boton = [&](const QString &texto, const QString &pista) {
        auto *b = new QToolButton(barra);
        b->setText(texto);
        b->setToolTip(pista);
        b->setMinimumWidth(90);
        barra->addWidget(b);
        return b;
    };
    ButtonAceptar = boton(QStringLiteral("&Aceptar"),
                          QStringLiteral("Guardar ajustes y cerrar ventana configuración"));
    ButtonCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar ventana configuración"));
    ButtonAyuda = boton(QStringLiteral("F1 Ayuda"), QStringLiteral("Ayuda Configuración"));
    ButtonAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    connect(ButtonAceptar, &QToolButton::clicked, this, &TFormConfiguracion::ActionAceptarExecute);
    connect(ButtonCerrar, &QToolButton::clicked, this, &QDialog::reject);
    connect(ButtonAyuda, &QToolButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("configuracion")); });

    PageControlMas = new QTabWidget(this);

    // General
    TabSheetGeneral = new QWidget;
    {
        auto *f = new QFormLayout;
        ComboSubagente = new QComboBox;
        ComboSubagente->setMaxVisibleItems(16);
        ComboSubagente->setMinimumWidth(300);
        f->addRow(QStringLiteral("Código directo"), ComboSubagente);
        EditIps = corto(6);
        auto *ips = new QHBoxLayout;
        ips->addWidget(EditIps);
        ips->addWidget(new QLabel(QStringLiteral("%")));
        ips->addStretch();
        f->addRow(QStringLiteral("IPS"), ips);

        auto *moneda = new QGroupBox(QStringLiteral("Moneda"));
        auto *fm = new QFormLayout(moneda);
        EditMonedaSimbolo = corto(6);
        ComboPosicionSimbolo = new QComboBox;
        // The row number is the stored value: carga selects by currencyFormat and saving writes
        // currentIndex, so reordering these rows would change the meaning of saved settings.
        ComboPosicionSimbolo->addItems({QStringLiteral("Antes del importe"),
                                        QStringLiteral("Después del importe"),
                                        QStringLiteral("Antes del importe con espacio"),
                                        QStringLiteral("Después del importe con espacio")});
        EditSeparadorDecimal = corto(2);
        EditSeparadorDecimal->setMaxLength(1);
        EditDigitosDecimales = corto(3);
        EditSeparadorMiles = corto(2);
        EditSeparadorMiles->setMaxLength(1);
        fm->addRow(QStringLiteral("Símbolo"), EditMonedaSimbolo);
        fm->addRow(QStringLiteral("Posición símbolo"), ComboPosicionSimbolo);
        fm->addRow(QStringLiteral("Separador decimal"), EditSeparadorDecimal);
        fm->addRow(QStringLiteral("Número dígitos decimales"), EditDigitosDecimales);
        fm->addRow(QStringLiteral("Separador miles"), EditSeparadorMiles);

        auto *fecha = new QGroupBox(QStringLiteral("Fecha y hora"));
        auto *ff = new QFormLayout(fecha);
        EditFechaCorta = corto(14);
        EditHoraCorta = corto(14);
        ff->addRow(QStringLiteral("Formato fecha corta"), EditFechaCorta);
        ff->addRow(QStringLiteral("Formato hora corta"), EditHoraCorta);

        auto *v = new QVBoxLayout(TabSheetGeneral);
        v->addLayout(f);
        auto *h = new QHBoxLayout;
        h->addWidget(moneda);
        h->addWidget(fecha, 0, Qt::AlignTop);
        v->addLayout(h);
        v->addStretch();
    }

    // Correo electrónico
    TabSheetCorreo = new QWidget;
    {
        auto *v = new QVBoxLayout(TabSheetCorreo);
        auto *fd = new QFormLayout;
        EditDireccion = new QLineEdit;
        fd->addRow(QStringLiteral("Dirección correo electrónico"), EditDireccion);
        v->addLayout(fd);

        auto *smtp = new QGroupBox(QStringLiteral("Correo saliente SMTP"));
        auto *fs = new QFormLayout(smtp);
        EditServidor = new QLineEdit;
        ComboPuerto = new QComboBox;
        // Editable, so a port outside the list can be typed; saving and testing read the text, not
        // the row.
        ComboPuerto->setEditable(true);
        ComboPuerto->addItems({QStringLiteral("587"), QStringLiteral("465"), QStringLiteral("25")});
        ComboPuerto->setMaximumWidth(110);
        fs->addRow(QStringLiteral("Servidor"), EditServidor);
        fs->addRow(QStringLiteral("Puerto"), ComboPuerto);
        EditCertificados = new QLineEdit;
        EditCertificados->setObjectName(QStringLiteral("EditCertificados"));
        EditCertificados->setPlaceholderText(QStringLiteral("Los del sistema"));
        EditCertificados->setToolTip(
            QStringLiteral("Fichero PEM de autoridades de certificación en las que confiar, "
                           "además de las del sistema"));
        ButtonCertificados = new QToolButton;
        ButtonCertificados->setObjectName(QStringLiteral("ButtonCertificados"));
        ButtonCertificados->setText(QStringLiteral("..."));
        ButtonCertificados->setToolTip(QStringLiteral("Elegir fichero de certificados"));
        connect(ButtonCertificados, &QToolButton::clicked, this,
                &TFormConfiguracion::EligeCertificados);
        auto *certificados = new QHBoxLayout;
        certificados->addWidget(EditCertificados, 1);
        certificados->addWidget(ButtonCertificados);
        fs->addRow(QStringLiteral("Certificados"), certificados);
        v->addWidget(smtp);

        auto *aut = new QGroupBox(QStringLiteral("Información de autentificación"));
        auto *fa = new QFormLayout(aut);
        EditUsuario = new QLineEdit;
        EditContrasena = new QLineEdit;
        EditContrasena->setEchoMode(QLineEdit::Password);
        fa->addRow(QStringLiteral("Usuario"), EditUsuario);
        fa->addRow(QStringLiteral("Contraseña"), EditContrasena);
        v->addWidget(aut);

        auto *men = new QGroupBox(QStringLiteral("Mensaje predefinido"));
        auto *fmn = new QFormLayout(men);
        ButtonColor = new QPushButton;
        ButtonColor->setFixedWidth(110);
        connect(ButtonColor, &QPushButton::clicked, this, [this] {
            // ColorHex is kept without "#", which is added for QColor and cut off again from
            // name(): "#1a2b3c" is stored as "1a2b3c". Cancelling the colour dialog returns an
            // invalid colour, and ColorHex stays as it was.
            const QColor c = QColorDialog::getColor(QColor(QLatin1Char('#') + ColorHex), this,
                                                    QStringLiteral("Color"));
            if (c.isValid()) {
                ColorHex = c.name().mid(1);
                muestraColor();
            }
        });
        ComboEmpresa = new QComboBox;
        fmn->addRow(QStringLiteral("Color"), ButtonColor);
        fmn->addRow(QStringLiteral("En pie añadir nombre"), ComboEmpresa);
        v->addWidget(men);

        auto *prueba = new QHBoxLayout;
        EditPrueba = new QLineEdit;
        BitBtnProbar = new QPushButton(QStringLiteral("Probar"));
        BitBtnProbar->setToolTip(QStringLiteral("Probar configuración correo electrónico"));
        connect(BitBtnProbar, &QPushButton::clicked, this, &TFormConfiguracion::BitBtnProbarClick);
        prueba->addWidget(new QLabel(QStringLiteral("Correo electrónico prueba")));
        prueba->addWidget(EditPrueba, 1);
        prueba->addWidget(BitBtnProbar);
        v->addLayout(prueba);
        v->addStretch();
    }

    // Contabilidad
    TabSheetContabilidad = new QWidget;
    {
        auto *f = new QFormLayout(TabSheetContabilidad);
        EditIva = corto(6);
        auto *iva = new QHBoxLayout;
        iva->addWidget(EditIva);
        iva->addWidget(new QLabel(QStringLiteral("%")));
        iva->addStretch();
        f->addRow(QStringLiteral("I.V.A."), iva);
        auto cuenta = [&](const QString &titulo) {
            auto *c = new QComboBox;
            c->setEditable(true);
            c->setMaxVisibleItems(16);
            c->setMinimumWidth(300);
            f->addRow(titulo, c);
            return c;
        };
        ComboCompra = cuenta(QStringLiteral("Compras"));
        ComboVenta = cuenta(QStringLiteral("Ventas"));
        ComboTesCaj = cuenta(QStringLiteral("Tesorería: Caja"));
        ComboTesBan = cuenta(QStringLiteral("Tesorería: Banco"));
    }

    // Análisis económico
    TabSheetAnalisis = new QWidget;
    {
        auto *f = new QFormLayout(TabSheetAnalisis);
        EditGPolN = corto(10);
        EditGRecN = corto(10);
        EditGSinN = corto(10);
        f->addRow(QStringLiteral("Póliza nueva"), EditGPolN);
        f->addRow(QStringLiteral("Recibo nuevo"), EditGRecN);
        f->addRow(QStringLiteral("Siniestro nuevo"), EditGSinN);
    }

    // The order of the tabs is the order of the array in focoPagina; a page inserted here needs
    // its entry there.
    PageControlMas->addTab(TabSheetGeneral, QStringLiteral("General"));
    PageControlMas->addTab(TabSheetCorreo, QStringLiteral("Correo electrónico"));
    PageControlMas->addTab(TabSheetContabilidad, QStringLiteral("Contabilidad"));
    PageControlMas->addTab(TabSheetAnalisis, QStringLiteral("Análisis económico"));
    // Connected once the tabs are in, since adding the first one already emits currentChanged.
    connect(PageControlMas, &QTabWidget::currentChanged, this, &TFormConfiguracion::focoPagina);

    auto *h = new QHBoxLayout(this);
    h->addWidget(barra);
    h->addWidget(PageControlMas, 1);
    resize(720, 520);
}

// Meant to run once per dialog: it appends to the combos without clearing them, so a second call
// would double their rows. The lists are filled first, then the current values are selected in
// them.
void TFormConfiguracion::carga()
{
    // Sub-agents of the data directory.
    ComboSubagente->addItem(QString(), 0);
    if (DApp) {
        const db::ResultSet r = DApp->Base().select(
            QStringLiteral("SELECT Codigo, Nif, Subagente FROM Subagent ORDER BY Subagente"));
        // The name goes before the Nif, although the query returns them the other way round, and
        // the code travels as the row's data. trimmed() drops the gap when either text is empty.
        for (const auto &row : r.rows)
            ComboSubagente->addItem(
                QStringLiteral("%1  %2").arg(row[2].toString(), row[1].toString()).trimmed(),
                row[0].toInt());
    }
    // A current code that is not in the list gets a row of its own, such as "(37)". Without it no
    // sub-agent would be selected, and saving would replace the code with 0.
    int i = ComboSubagente->findData(CodigoMediador);
    if (i < 0) {
        ComboSubagente->addItem(QStringLiteral("(%1)").arg(CodigoMediador), CodigoMediador);
        i = ComboSubagente->count() - 1;
    }
    ComboSubagente->setCurrentIndex(i);

    // Auxiliary accounts of the working fiscal year, when one is open.
    if (db::Database *emp = db::Database::byName(QStringLiteral("DBEMP")); emp && emp->isOpen()) {
        try {
            const db::ResultSet r = emp->select(
                QStringLiteral("SELECT Cuenta, Titulo FROM Cuenta WHERE Aux = 1 ORDER BY Cuenta"));
            // The four combos get the same rows, with the bare account as data for ponCuenta and
            // "account title" as text for cuentaDe.
            for (QComboBox *c : {ComboCompra, ComboVenta, ComboTesCaj, ComboTesBan})
                for (const auto &row : r.rows)
                    c->addItem(row[0].toString() + QLatin1Char(' ') + row[1].toString(),
                               row[0].toString());
        } catch (const db::Error &) {
            // A year without its chart: the accounts are typed.
        }
    }
    // Done after the rows are in: Qt selects the first row added to an empty combo, and this
    // replaces that choice with the configured account.
    ponCuenta(ComboCompra, CuentaCompra);
    ponCuenta(ComboVenta, CuentaVenta);
    ponCuenta(ComboTesCaj, CuentaTesCaj);
    ponCuenta(ComboTesBan, CuentaTesBan);

    const sys::RegionalFormats &fm = sys::formats();
    EditIva->setText(textoReal(Iva, fm.decimalSeparator));
    EditIps->setText(textoReal(Ips, fm.decimalSeparator));
    EditGPolN->setText(textoReal(GPolN, fm.decimalSeparator));
    EditGRecN->setText(textoReal(GRecN, fm.decimalSeparator));
    EditGSinN->setText(textoReal(GSinN, fm.decimalSeparator));

    EditMonedaSimbolo->setText(fm.currencySymbol);
    // Clamped to the four rows; an index outside them would leave the combo with nothing selected.
    ComboPosicionSimbolo->setCurrentIndex(qBound(0, fm.currencyFormat, 3));
    EditSeparadorDecimal->setText(fm.decimalSeparator);
    EditDigitosDecimales->setText(QString::number(fm.currencyDecimals));
    EditSeparadorMiles->setText(fm.thousandSeparator);
    EditFechaCorta->setText(fm.shortDateFormat);
    EditHoraCorta->setText(fm.shortTimeFormat);

    EditDireccion->setText(ConfigCorreo.Direccion);
    EditServidor->setText(ConfigCorreo.Smtp);
    EditUsuario->setText(ConfigCorreo.Usuario);
    EditContrasena->setText(ConfigCorreo.Contrasena);
    EditCertificados->setText(ConfigCorreo.Certificados);
    // A port of 0 is shown as 465, so accepting the dialog unchanged then stores 465.
    ComboPuerto->setEditText(ConfigCorreo.SmtpPuerto == 0
                                 ? QStringLiteral("465")
                                 : QString::number(ConfigCorreo.SmtpPuerto));
    ColorHex = ConfigCorreo.ColorHex;
    muestraColor();
    ComboEmpresa->addItem(QStringLiteral("Titular (") + NombreTitular + QLatin1Char(')'));
    ComboEmpresa->addItem(QStringLiteral("Comercial (") + NombreComercial + QLatin1Char(')'));
    // Just the value 1 picks the commercial name; any other falls back to the first row.
    ComboEmpresa->setCurrentIndex(ConfigCorreo.Empresa == 1 ? 1 : 0);
}

// Must be called after each change to ColorHex, because the button takes its text and background
// from it just here.
void TFormConfiguracion::muestraColor()
{
    ButtonColor->setText(QLatin1Char('#') + ColorHex);
    ButtonColor->setStyleSheet(QStringLiteral("background-color: #%1; color: white").arg(ColorHex));
}

// Puts the focus on the first field of the page that has come to the front. The bounds matter
// because currentChanged sends -1 when there is no current page.
void TFormConfiguracion::focoPagina(int pagina)
{
    QWidget *primero[] = {ComboSubagente, EditDireccion, EditIva, EditGPolN};
    if (pagina >= 0 && pagina < 4)
        primero[pagina]->setFocus();
}

// Works in stages: check the certificates file, convert the numbers, set the globals, write the
// file, reload, close. An early return or an exception skips accept(), so the typed values stay in
// the window.
void TFormConfiguracion::ActionAceptarExecute()
{
    ui::guarded(this, [this] {
        // A certificates file that is not there would make every mail fail later.
        const QString certificados = EditCertificados->text().trimmed();
        if (!certificados.isEmpty() && !QFileInfo(certificados).isFile()) {
            // The page is switched before the focus is set: a switch runs focoPagina, which would
            // otherwise take the focus to the address.
            PageControlMas->setCurrentWidget(TabSheetCorreo);
            EditCertificados->setFocus();
            ui::error(QStringLiteral("No se encuentra el fichero de certificados '%1'.")
                          .arg(certificados),
                      this);
            return;
        }
        // Every number first: a bad one stops the save before anything is written.
        const float iva = float(leeReal(EditIva));
        const float ips = float(leeReal(EditIps));
        const double gpol = leeReal(EditGPolN);
        const double grec = leeReal(EditGRecN);
        const double gsin = leeReal(EditGSinN);

        // From here on the globals change. The five numbers are already converted, so a conversion
        // that throws leaves all of these untouched. The blank sub-agent row stores 0.
        CodigoMediador = ComboSubagente->currentData().toInt();
        Iva = iva;
        Ips = ips;
        CuentaCompra = cuentaDe(ComboCompra);
        CuentaVenta = cuentaDe(ComboVenta);
        CuentaTesCaj = cuentaDe(ComboTesCaj);
        CuentaTesBan = cuentaDe(ComboTesBan);
        GPolN = gpol;
        GRecN = grec;
        GSinN = gsin;

        {
            // Written once at the end, also when a value above failed to convert.
            sys::IniFile ini(ArchivoConfiguracion(), sys::IniFile::Mode::Buffered);
            const QChar sep = sys::formats().decimalSeparator;
            const QString cfg = QStringLiteral("Configuracion");
            ini.writeInteger(cfg, QStringLiteral("CD"), CodigoMediador);
            ini.writeString(cfg, QStringLiteral("Iva"), textoReal(iva, sep));
            ini.writeString(cfg, QStringLiteral("Ips"), textoReal(ips, sep));
            ini.writeString(cfg, QStringLiteral("Compra"), CuentaCompra);
            ini.writeString(cfg, QStringLiteral("Venta"), CuentaVenta);
            ini.writeString(cfg, QStringLiteral("TesCaj"), CuentaTesCaj);
            ini.writeString(cfg, QStringLiteral("TesBan"), CuentaTesBan);
            // The cost weights always with a comma, whatever the regional separator.
            ini.writeString(cfg, QStringLiteral("GPolN"), textoReal(gpol, QLatin1Char(',')));
            ini.writeString(cfg, QStringLiteral("GRecN"), textoReal(grec, QLatin1Char(',')));
            ini.writeString(cfg, QStringLiteral("GSinN"), textoReal(gsin, QLatin1Char(',')));

            const QString reg = QStringLiteral("Regional");
            // Regional and mail settings go from the widgets to the file with no global set here,
            // unlike the values above.
            ini.writeString(reg, QStringLiteral("MonedaSimbolo"), EditMonedaSimbolo->text());
            ini.writeInteger(reg, QStringLiteral("MonedaPosicionSimbolo"),
                             ComboPosicionSimbolo->currentIndex());
            ini.writeString(reg, QStringLiteral("MonedaSeparadorDecimal"),
                            EditSeparadorDecimal->text());
            ini.writeString(reg, QStringLiteral("MonedaDigitosDecimales"),
                            EditDigitosDecimales->text());
            ini.writeString(reg, QStringLiteral("MonedaSeparadorMiles"),
                            EditSeparadorMiles->text());
            ini.writeString(reg, QStringLiteral("FechaCortaFormato"), EditFechaCorta->text());
            ini.writeString(reg, QStringLiteral("HoraCortaFormato"), EditHoraCorta->text());

            const QString cor = QStringLiteral("Correo");
            // Address, server, user and password go through EscribeValorCodificado, while port,
            // colour, footer name and certificates are plain entries. Code that reads a key has to
            // match the way it was written.
            EscribeValorCodificado(ini, cor, QStringLiteral("Direccion"),
                                   EditDireccion->text().trimmed());
            EscribeValorCodificado(ini, cor, QStringLiteral("Smtp"),
                                   EditServidor->text().trimmed());
            bool ok = false;
            const int puerto = ComboPuerto->currentText().trimmed().toInt(&ok);
            // Text that is not a number is stored as 0: "587" stores 587, "abc" stores 0, a value
            // that carga shows as 465.
            ini.writeInteger(cor, QStringLiteral("SmtpPuerto"), ok ? puerto : 0);
            EscribeValorCodificado(ini, cor, QStringLiteral("Usuario"),
                                   EditUsuario->text().trimmed());
            // Not trimmed, unlike the address, server and user: a blank at either end may belong
            // to the password. AjustesCorreo takes it the same way.
            EscribeValorCodificado(ini, cor, QStringLiteral("Contrasena"), EditContrasena->text());
            ini.writeString(cor, QStringLiteral("ColorHex"), ColorHex);
            // The same colour a second time, as an integer with red in the lowest byte; the two
            // keys have to be written together to agree.
            ini.writeInteger(cor, QStringLiteral("Color"), ColorDeHex(ColorHex));
            ini.writeInteger(cor, QStringLiteral("Empresa"), ComboEmpresa->currentIndex());
            ini.writeString(cor, QStringLiteral("Certificados"), certificados);
            // The buffered entries have to go out before LeeConfiguracion runs and the dialog
            // closes; if writing throws, neither of those happens.
            ini.flush();
        }
        LeeConfiguracion();
        accept();
    });
}

// Builds the connection from what the window shows, saved or not, so a test does not depend on
// ConfigCorreo.
net::SmtpSettings TFormConfiguracion::AjustesCorreo() const
{
    net::SmtpSettings s;
    s.host = EditServidor->text().trimmed();
    // Text that is not a number would give 0 here; BitBtnProbarClick rules that out before it
    // calls.
    s.port = ComboPuerto->currentText().trimmed().toInt();
    // The security mode follows from the port alone, with no widget to choose it, so the port has
    // to be set first.
    s.security = net::securityForPort(s.port);
    s.user = EditUsuario->text().trimmed();
    s.password = EditContrasena->text();
    s.caFile = EditCertificados->text().trimmed();
    return s;
}

void TFormConfiguracion::EligeCertificados()
{
    // The chooser starts in the folder of the file already typed, if that file exists, otherwise
    // in the user's documents.
    const QFileInfo actual(EditCertificados->text().trimmed());
    auto *d = new QFileDialog(this, QStringLiteral("Fichero de certificados"),
                              actual.isFile() ? actual.absolutePath() : ui::userDocumentsFolder(),
                              QStringLiteral("Certificados (*.pem *.crt *.cer);;Todos (*)"));
    d->setObjectName(QStringLiteral("DialogoCertificados"));
    d->setFileMode(QFileDialog::ExistingFile);
    // open() returns at once, so the chooser cannot be a local object: it lives on the heap and
    // deletes itself when closed. The chosen path arrives later through fileSelected.
    d->setAttribute(Qt::WA_DeleteOnClose);
    connect(d, &QFileDialog::fileSelected, this,
            [this](const QString &fichero) { EditCertificados->setText(fichero); });
    d->open();
}

// Checks the fields, asks for confirmation and then sends one real mail from the address in the
// window to the one in EditPrueba. No setting is saved, and the result appears in a message.
void TFormConfiguracion::BitBtnProbarClick()
{
    // Missing fields are collected so that one message names them all: with no server and no user,
    // the list has two lines.
    QStringList faltan;
    bool puertoOk = false;
    // Just checks that the text is a number; AjustesCorreo reads the value again.
    ComboPuerto->currentText().trimmed().toInt(&puertoOk);
    if (EditDireccion->text().trimmed().isEmpty())
        faltan << QStringLiteral("Falta indicar Dirección de correo electrónico.");
    if (EditServidor->text().trimmed().isEmpty())
        faltan << QStringLiteral("Falta indicar Servidor.");
    if (!puertoOk)
        faltan << QStringLiteral("Falta indicar Puerto.");
    if (EditUsuario->text().trimmed().isEmpty())
        faltan << QStringLiteral("Falta indicar Usuario.");
    if (EditContrasena->text().isEmpty())
        faltan << QStringLiteral("Falta indicar Contraseña.");
    if (!faltan.isEmpty()) {
        ui::message(ui::Icon::Error,
                    QStringLiteral("No se puede probar configruación de correo, revise los "
                                   "errores:\n\n") +
                        faltan.join(QLatin1Char('\n')),
                    ui::Ok, this);
        return;
    }
    // Checked apart because the recipient belongs to the test and not to the settings: carga does
    // not fill it and accepting does not write it.
    if (EditPrueba->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Introduzca dirección de correo electrónico para enviar prueba."),
                  this);
        EditPrueba->setFocus();
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Probar correo electrónico?"), this))
        return;

    net::MailMessage m;
    m.to = {{QStringLiteral("Correo prueba"), EditPrueba->text().trimmed()}};
    m.from = {QStringLiteral("Tramonta"), EditDireccion->text().trimmed()};
    m.textBody = QStringLiteral("Esto es un texto de prueba.");
    m.subject = QStringLiteral("Probar configuración en Tramonta");
    bool enviado = false;
    QString motivo;
    {
        // The inner block ends the hourglass before a result message opens, whether the mail went
        // out or a net::Error was caught.
        ui::HourglassGuard reloj;
        try {
            net::sendMail(AjustesCorreo(), m);
            enviado = true;
        } catch (const net::Error &e) {
            motivo = e.message();
            // What a server answered never shows the password it was given.
            if (!EditContrasena->text().isEmpty())
                motivo.replace(EditContrasena->text(), QStringLiteral("****"));
            // Comes after the replacement, so the log gets the masked text too.
            AnotaLog(motivo);
        }
    }
    if (enviado)
        ui::info(QStringLiteral("Envío realizado correctamente."), this);
    else
        // Why it failed (no connection, a certificate not trusted, the login refused).
        ui::error(QStringLiteral("Se ha producido un error. Revise la configuración.") +
                      (motivo.isEmpty() ? QString() : QLatin1Char('\n') + motivo),
                  this);
}

void AbreConfiguracion(QWidget *owner, bool correo)
{
    TFormConfiguracion f(owner);
    // The constructor leaves the General page in front, so the mail page is chosen afterwards; the
    // switch also moves the focus to the address.
    if (correo)
        f.PageControlMas->setCurrentWidget(f.TabSheetCorreo);
    ui::EjecutaModal(f);
}
