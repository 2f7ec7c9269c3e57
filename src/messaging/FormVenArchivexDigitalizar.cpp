/*
 * Scans pages, shows them as thumbnails and joins them into one PDF that is handed to the document
 * window. The constructor looks for the devices and restores the last settings; Digitalizar saves
 * the settings, runs the scan and adds its pages to Paginas, as many times as wanted; Guardar
 * writes all of them and opens the document window on the file. m_nombres runs parallel to the
 * device list and gives the name to open for each entry. Both a modal and a modeless way of
 * opening the window are registered at program start.
 */
#include "FormVenArchivexDigitalizar.h"

#include "Archivex.h"
#include "FormVenArchivexDocumento.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/TrabajoEnCurso.h"
#include "platform/scan/Escaner.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

// Holds only the modeless window. That window is deleted on closing, which sets this back to null
// and lets the action create a new one.
QPointer<TFormVenArchivexDigitalizar> FormVenArchivexDigitalizar;

namespace {

// The section of the private configuration file where Digitalizar writes the settings and the
// constructor reads them.
const QString kSeccion = QStringLiteral("Archivex");
const QSize kMiniatura(200, 300);

// The scanning window opens modally from the record windows and the store lists; the main
// window's action keeps one modeless window.
const bool registro = [] {
    VentanasDeArchivex().digitaliza = [](int enlace, int id) {
        // The link must be set before the dialog runs, since Guardar passes it on to the document
        // window.
        TFormVenArchivexDigitalizar w(VentanaPrincipal());
        w.IDDocumentoEnlace = enlace;
        w.IDEnlace = id;
        ui::EjecutaModal(w);
    };
    return true;
}();

RegistroAccion regAccion("ActionDigitalizar", [](TAnfitrion &f) {
    // A window already open is brought forward, also from its minimized state, and keeps the pages
    // scanned so far.
    if (FormVenArchivexDigitalizar) {
        FormVenArchivexDigitalizar->showNormal();
        FormVenArchivexDigitalizar->raise();
        FormVenArchivexDigitalizar->activateWindow();
        return;
    }
    auto *w = new TFormVenArchivexDigitalizar(f.Ventana());
    w->setAttribute(Qt::WA_DeleteOnClose);
    FormVenArchivexDigitalizar = w;
    w->show();
});

} // namespace

// The poorer the original, the finer the scan: index 0, "Baja", gives 170 and index 2, "Alta",
// gives 100. The order must match the entries of ComboBoxCalidad. The index is clamped, so -1 from
// an empty selection gives 170 instead of reading outside the array.
int TFormVenArchivexDigitalizar::Ppp(int calidad)
{
    static const int ppp[] = {170, 130, 100};
    return ppp[std::clamp(calidad, 0, 2)];
}

TFormVenArchivexDigitalizar::TFormVenArchivexDigitalizar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormVenArchivexDigitalizar"));
    setWindowTitle(QStringLiteral("Digitalizar"));

    VistaPaginas = new QListWidget;
    VistaPaginas->setObjectName(QStringLiteral("VistaPaginas"));
    VistaPaginas->setViewMode(QListView::IconMode);
    VistaPaginas->setIconSize(kMiniatura);
    VistaPaginas->setGridSize(kMiniatura + QSize(12, 12));
    VistaPaginas->setResizeMode(QListView::Adjust);
    VistaPaginas->setMovement(QListView::Static);
    VistaPaginas->setSelectionMode(QAbstractItemView::NoSelection);
    VistaPaginas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for four thumbnails across and the scroll bar: 4 * (200 + 12) + 24 = 872.
    VistaPaginas->setMinimumWidth(4 * (kMiniatura.width() + 12) + 24);
    VistaPaginas->setMinimumHeight(kMiniatura.height() + 40);
    QPalette pal = VistaPaginas->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    VistaPaginas->setPalette(pal);

    ComboBoxDispositivo = new QComboBox;
    ComboBoxDispositivo->setObjectName(QStringLiteral("ComboBoxDispositivo"));
    auto *etDispositivo = new QLabel(QStringLiteral("Disp&ositivo de digitalización"));
    etDispositivo->setBuddy(ComboBoxDispositivo);
    RadioButtonDispositivo =
        new QRadioButton(QStringLiteral("Utilizar configuración disposi&tivo"));
    RadioButtonPrograma = new QRadioButton(QStringLiteral("Utilizar configuración de T&RAMONTA"));
    ComboBoxCalidad = new QComboBox;
    ComboBoxCalidad->setObjectName(QStringLiteral("ComboBoxCalidad"));
    ComboBoxCalidad->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBoxCalidad->addItems({QStringLiteral("Baja  Documentos con baja calidad"),
                               QStringLiteral("Media  Documentos de calidad baja o media "),
                               QStringLiteral("Alta  Documentos de calidad media o alta")});
    auto *etCalidad = new QLabel(QStringLiteral("¿&Qué calidad tiene el documento a digitalizar?"));
    etCalidad->setBuddy(ComboBoxCalidad);
    CheckBoxDobleCara = new QCheckBox(QStringLiteral("D&igitalizar a doble cara"));
    CheckBoxAlimentador = new QCheckBox(QStringLiteral("Alimentación automática de hojas"));
    // The box is hidden, but its value is still read from and written to the configuration, so a
    // stored setting is not lost.
    CheckBoxAlimentador->setVisible(false);
    auto *texto = new QLabel(
        QStringLiteral("Crear un fichero PDF digitalizando uno o varios documentos (páginas)."));
    texto->setWordWrap(true);
    BitBtnDigitalizar = new QPushButton(QStringLiteral("&Digitalizar"));
    BitBtnDigitalizar->setToolTip(QStringLiteral("Captura documentos del scaner seleccionado"));
    BitBtnGuardar = new QPushButton(QStringLiteral("&Guardar"));
    BitBtnGuardar->setToolTip(
        QStringLiteral("Crear documento PDF con todas las imágenes y guardar"));
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"));
    BitBtnCancelar->setToolTip(QStringLiteral("Cancelar"));
    // In a QDialog the buttons are automatic defaults, and Enter would press one of them; here
    // each needs to be pressed on purpose.
    for (QPushButton *b : {BitBtnDigitalizar, BitBtnGuardar, BitBtnCancelar})
        b->setAutoDefault(false);

    auto *derecha = new QVBoxLayout;
    derecha->addWidget(etDispositivo);
    derecha->addWidget(ComboBoxDispositivo);
    derecha->addSpacing(8);
    derecha->addWidget(RadioButtonDispositivo);
    derecha->addWidget(RadioButtonPrograma);
    derecha->addSpacing(8);
    derecha->addWidget(etCalidad);
    derecha->addWidget(ComboBoxCalidad);
    derecha->addWidget(CheckBoxDobleCara);
    derecha->addWidget(CheckBoxAlimentador);
    derecha->addSpacing(12);
    derecha->addWidget(texto);
    derecha->addStretch();
    derecha->addWidget(BitBtnDigitalizar);
    derecha->addWidget(BitBtnGuardar);
    derecha->addWidget(BitBtnCancelar);
    auto *h = new QHBoxLayout(this);
    h->addWidget(VistaPaginas, 1);
    h->addLayout(derecha);

    // Connected before the list is filled, which is why the filling and the selection further down
    // block the signals.
    connect(ComboBoxDispositivo, &QComboBox::currentIndexChanged, this,
            &TFormVenArchivexDigitalizar::CambiaDispositivo);
    // Uses clicked and not toggled: setChecked does not emit it, so restoring the stored choice
    // does not clear the double-sided box, while a click by the user does.
    for (QRadioButton *r : {RadioButtonDispositivo, RadioButtonPrograma})
        connect(r, &QRadioButton::clicked, this, [this] {
            ActivaOpciones();
            CheckBoxDobleCara->setChecked(false);
        });
    connect(BitBtnDigitalizar, &QPushButton::clicked, this,
            &TFormVenArchivexDigitalizar::Digitalizar);
    // The window closes only when a file was written. After a failure it stays open with its
    // pages, ready for another try.
    connect(BitBtnGuardar, &QPushButton::clicked, this, [this] {
        if (!Guardar().isEmpty())
            close();
    });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The devices; without any, only "&Cancelar" is of use.
    QList<scan::Dispositivo> lista;
    {
        ui::HourglassGuard reloj;
        // A failed search leaves the list empty and is treated like having no devices; showEvent
        // then tells the user.
        try {
            lista = scan::Dispositivos();
        } catch (const scan::Error &) {
        }
    }
    {
        // The first entry added to an empty combo box becomes current and would call
        // CambiaDispositivo, which opens the scanner, before m_nombres has its name.
        QSignalBlocker b(ComboBoxDispositivo);
        for (const scan::Dispositivo &d : lista) {
            ComboBoxDispositivo->addItem(d.texto());
            m_nombres << d.nombre;
        }
    }
    if (lista.isEmpty()) {
        BitBtnDigitalizar->setEnabled(false);
        // Without devices the stored settings are not read, and as Digitalizar stays disabled they
        // are not overwritten either.
        RadioButtonPrograma->setChecked(true);
        ActivaOpciones();
    } else {
        sys::IniFile ini(ArchivoConfiguracionPrivada());
        (ini.readInteger(kSeccion, QStringLiteral("Modalidad"), 1) == 1 ? RadioButtonDispositivo
                                                                        : RadioButtonPrograma)
            ->setChecked(true);
        ActivaOpciones();
        // The device is looked up by the text shown, the same Digitalizar stores. When it is not
        // found the index is -1, and max turns it into 0, the first device.
        const int i = ComboBoxDispositivo->findText(
            ini.readString(kSeccion, QStringLiteral("Dispositivo")), Qt::MatchExactly);
        {
            QSignalBlocker b(ComboBoxDispositivo);
            ComboBoxDispositivo->setCurrentIndex(std::max(i, 0));
        }
        // Called by hand because the signal was blocked, and because an index that was already 0
        // would not have emitted it at all.
        CambiaDispositivo();
        // A stored value outside the list is brought into it: 7 becomes 2.
        ComboBoxCalidad->setCurrentIndex(
            std::clamp(ini.readInteger(kSeccion, QStringLiteral("Calidad"), 0), 0, 2));
        // Has to come after CambiaDispositivo, which finds out whether the device can do it and
        // clears the box when it cannot.
        if (CheckBoxDobleCara->isEnabled())
            CheckBoxDobleCara->setChecked(ini.readBool(kSeccion, QStringLiteral("DobleCara")));
        CheckBoxAlimentador->setChecked(ini.readBool(kSeccion, QStringLiteral("Alimentador")));
    }
    ActualizaGuardar();
}

void TFormVenArchivexDigitalizar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ActualizaGuardar();
    // The warning is given once per window, however many times it is hidden and shown again.
    if (m_nombres.isEmpty() && !m_avisado) {
        m_avisado = true;
        // Once the window is up: a box run from inside its show leaves the window at the size
        // it was created with (a blank strip) on X11.
        QTimer::singleShot(0, this, [this] {
            ui::error(QStringLiteral("No se han encontrado dispositivos de digitalización "
                                     "conectados a este sistema."),
                      this);
        });
    }
}

void TFormVenArchivexDigitalizar::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F1) {
        AbreAyuda(this, QStringLiteral("62000"));
        return;
    }
    QDialog::keyPressEvent(e);
}

// Asks the selected device whether it scans both sides, which means opening it. A device that
// cannot be opened counts as not able to.
void TFormVenArchivexDigitalizar::CambiaDispositivo()
{
    m_dobleCara = false;
    const int i = ComboBoxDispositivo->currentIndex();
    if (i >= 0 && i < m_nombres.size()) {
        try {
            m_dobleCara = scan::Escaner(m_nombres[i]).AdmiteDobleCara();
        } catch (const scan::Error &) {
        }
    }
    CheckBoxDobleCara->setEnabled(RadioButtonPrograma->isChecked() && m_dobleCara);
    // A disabled box must not stay ticked, because Digitalizar reads the tick without looking at
    // whether the box is enabled.
    if (!CheckBoxDobleCara->isEnabled())
        CheckBoxDobleCara->setChecked(false);
}

// Works from the last answer kept in m_dobleCara, so changing the mode does not open the scanner
// again.
void TFormVenArchivexDigitalizar::ActivaOpciones()
{
    const bool programa = RadioButtonPrograma->isChecked();
    ComboBoxCalidad->setEnabled(programa);
    CheckBoxAlimentador->setEnabled(programa);
    CheckBoxDobleCara->setEnabled(programa && m_dobleCara);
}

void TFormVenArchivexDigitalizar::ActualizaGuardar()
{
    BitBtnGuardar->setEnabled(!Paginas.isEmpty());
}

// The full image is kept for the PDF; the thumbnail is only for the view. Both lists grow
// together, so their order is the page order.
void TFormVenArchivexDigitalizar::anadePagina(const QImage &img)
{
    Paginas << img;
    QPixmap p(kMiniatura);
    p.fill(Qt::white);
    QPainter pintor(&p);
    // Fitted without distortion and centred on white: a page of 800 x 1000 becomes 200 x 250,
    // drawn at 0, 25.
    const QImage m = img.scaled(kMiniatura, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pintor.drawImage((kMiniatura.width() - m.width()) / 2, (kMiniatura.height() - m.height()) / 2,
                     m);
    // The painting has to end before the pixmap is handed to the icon.
    pintor.end();
    VistaPaginas->addItem(new QListWidgetItem(QIcon(p), QString()));
}

// Each run adds its pages after those already there, so several documents can go into one PDF. The
// settings are stored before the scan starts and are kept even if it fails or is cancelled.
void TFormVenArchivexDigitalizar::Digitalizar()
{
    const int i = ComboBoxDispositivo->currentIndex();
    // Also protects the reading of m_nombres below when nothing is selected.
    if (i < 0 || i >= m_nombres.size())
        return;
    sys::IniFile ini(ArchivoConfiguracionPrivada(), sys::IniFile::Mode::Buffered);
    ini.writeInteger(kSeccion, QStringLiteral("Modalidad"),
                     RadioButtonDispositivo->isChecked() ? 1 : 2);
    ini.writeString(kSeccion, QStringLiteral("Dispositivo"), ComboBoxDispositivo->currentText());
    ini.writeInteger(kSeccion, QStringLiteral("Calidad"), ComboBoxCalidad->currentIndex());
    ini.writeBool(kSeccion, QStringLiteral("DobleCara"), CheckBoxDobleCara->isChecked());
    ini.writeBool(kSeccion, QStringLiteral("Alimentador"), CheckBoxAlimentador->isChecked());
    ini.flush();

    scan::Ajustes a;
    // SANE devices have no dialog of their own: their settings stay as the device has them.
    a.predeterminados = RadioButtonDispositivo->isChecked();
    a.alimentador = true; // the program's settings always ask for the feeder
    a.dobleCara = CheckBoxDobleCara->isChecked();
    a.ppp = Ppp(ComboBoxCalidad->currentIndex());
    // Up from the first page, a single one too: its "Cancelar" stops the scan, the page
    // being read is dropped. The window waits under it.
    QProgressDialog progreso(QStringLiteral("Digitalizando ..."), QStringLiteral("&Cancelar"), 0,
                             100, this);
    progreso.setWindowTitle(windowTitle());
    progreso.setWindowModality(Qt::WindowModal);
    // Without these two lines the dialog would reset and hide itself on reaching 100, which
    // happens at the end of a page while more may follow.
    progreso.setAutoReset(false);
    progreso.setAutoClose(false);
    progreso.setMinimumDuration(0);
    progreso.setValue(0);
    progreso.show();
    const TrabajoEnCurso enCurso(this);
    // No second scan nor a save under this one; both come back however it ends.
    struct Botones
    {
        TFormVenArchivexDigitalizar *f;
        ~Botones()
        {
            f->BitBtnDigitalizar->setEnabled(true);
            // Not simply enabled: saving comes back only if there are pages, which is not so when
            // a first scan gave none.
            f->ActualizaGuardar();
        }
    } botones{this};
    BitBtnDigitalizar->setEnabled(false);
    BitBtnGuardar->setEnabled(false);
    try {
        scan::Escaner e(m_nombres[i]);
        int paginaMostrada = 0;
        // The function is called during the reading with the page number and how much has been
        // read, and its answer says whether to go on: false once "&Cancelar" has been pressed.
        const QList<QImage> nuevas = e.Adquiere(a, [&](int pagina, int leido) {
            if (pagina != paginaMostrada) {
                paginaMostrada = pagina;
                progreso.setLabelText(QStringLiteral("Digitalizando página %1 ...").arg(pagina));
            }
            // A device that does not say how much is read: the bar runs on its own.
            if (leido < 0)
                progreso.setMaximum(0);
            else {
                // Put back each time, since a maximum of 0 makes the bar run without a value and a
                // later call may bring a figure again.
                progreso.setMaximum(100);
                progreso.setValue(leido);
            }
            // The scan keeps this thread busy; only here can the dialog repaint and notice a click
            // on its cancel button. Other events get through too, hence the disabled buttons.
            QCoreApplication::processEvents();
            return !progreso.wasCanceled();
        });
        // The pages are added once the whole reading has returned. If it ends in an error none of
        // this run is added, and those of earlier runs stay.
        for (const QImage &img : nuevas)
            anadePagina(img);
    } catch (const scan::Error &err) {
        // Closed before the message, so that the progress dialog does not remain over or behind
        // it.
        progreso.close();
        ui::error(QString::fromUtf8(err.what()), this);
    }
    progreso.close();
}

// Writes one sheet per image, in the order of the list. A file that cannot be created ends in
// scan::Error, the type Guardar already catches.
void TFormVenArchivexDigitalizar::EscribePdf(const QList<QImage> &paginas, const QString &fichero)
{
    QPdfWriter pdf(fichero);
    pdf.setCreator(QStringLiteral("Tramonta"));
    // 595 x 842 points is an A4 sheet. With no margins and 72 units per inch, the painter's
    // coordinates are the points of the sheet, and the rectangle below covers it whole.
    pdf.setPageSize(QPageSize(QSize(595, 842), QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72); // one unit per point
    QPainter pintor;
    if (!pintor.begin(&pdf))
        throw scan::Error(QStringLiteral("No se ha podido crear el fichero %1.")
                              .arg(QDir::toNativeSeparators(fichero))
                              .toStdString());
    // Lossy image rendering: the pages are stored as JPEG.
    pintor.setRenderHint(QPainter::LosslessImageRendering, false);
    const QRect hoja(0, 0, 595, 842);
    for (int i = 0; i < paginas.size(); ++i) {
        // The first page already exists when the painter begins, so a new one is asked for only
        // from the second image on; otherwise the PDF would start with a blank sheet.
        if (i > 0)
            pdf.newPage();
        // Scaled to the largest size that fits and placed at the top left: an image of 850 x 1100
        // becomes 595 x 770 and leaves the lower 72 points blank.
        const QSize s = paginas[i].size().scaled(hoja.size(), Qt::KeepAspectRatio);
        pintor.drawImage(QRect(QPoint(0, 0), s), paginas[i]);
    }
    pintor.end();
}

// Returns the path of the PDF, or an empty text when there are no pages or the file could not be
// written. A path does not mean that the document was filed: it is also returned when the document
// window is closed without saving.
QString TFormVenArchivexDigitalizar::Guardar()
{
    if (Paginas.isEmpty())
        return {};
    // Day, month, year, hour, minutes, seconds and milliseconds, none padded.
    const QDateTime ahora = QDateTime::currentDateTime();
    const QDate d = ahora.date();
    const QTime t = ahora.time();
    // For 5 March 2024 at 9:07:03 and 45 milliseconds the parts are 5, 3, 2024, 9, 7, 3 and 45,
    // and the stamp is "53202497345".
    const QString sello = QStringLiteral("%1%2%3%4%5%6%7")
                              .arg(d.day())
                              .arg(d.month())
                              .arg(d.year(), 4, 10, QLatin1Char('0'))
                              .arg(t.hour())
                              .arg(t.minute())
                              .arg(t.second())
                              .arg(t.msec());
    const QString fichero =
        QDir(DirPrivado).filePath(QStringLiteral("Archivex") + sello + QStringLiteral(".pdf"));
    try {
        EscribePdf(Paginas, fichero);
    } catch (const scan::Error &err) {
        ui::error(QString::fromUtf8(err.what()), this);
        return {};
    }
    // The document window files it and removes it; closed without saving, it stays.
    if (auto *doc = TFormVenArchivexDocumento::CreateNuevo(this, fichero, IDDocumentoEnlace,
                                                           IDEnlace, false)) {
        // The window has this one as its parent and would otherwise live as long as it; the
        // pointer deletes it as soon as the modal run ends.
        std::unique_ptr<TFormVenArchivexDocumento> propio(doc);
        ui::EjecutaModal(*doc);
    }
    // Being non-empty, it makes the save button close the scanning window.
    return fichero;
}
