/*
 * Leads the user through the import of an insurer's file: pick the file, set the options, analyse,
 * look at the incidents, import. The pages share one TCadenixMaestro, which holds the identified
 * format, the assigned insurer, the choices made and the failures; the window starts its passes
 * and shows what they leave there. The button handlers decide which page comes next, and
 * MuestraPagina makes the change and prepares the controls of the page entered. The order of the
 * steps matters, since each relies on what the one before left in the shared object. Analysis and
 * import run through mientrasOcupado, which locks the window meanwhile.
 */
#include "import/FormVenCadenix.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/TrabajoEnCurso.h"
#include "import/QRCadenixLisError.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/sys/Formats.h"
#include "platform/ui/CarpetaDialogos.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/EnviarInforme.h"
#include "ui/Selecciona.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

// The window deletes itself on closing, and a QPointer then becomes null by itself, so no dangling
// pointer is left for the next opening.
QPointer<TFormVenCadenix> FormVenCadenix;

namespace {

// The values are the indexes of the pages in PageControlMas, so they must follow the order in
// which the constructor adds them. The buttons also step by adding or subtracting 1.
enum Pagina { Bienvenida, Fichero, Opciones, Analisis, Incidencias, Importacion, Fin };

QString hoyTexto()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Adds a page at the end of the stack and returns its layout, to which the caller adds the page's
// own controls below the title and texts. The closing stretch is left to the end of the
// constructor.
QVBoxLayout *TFormVenCadenix::pagina(const QString &titulo, const QStringList &textos)
{
    auto *w = new QWidget;
    PageControlMas->addWidget(w);
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(10, 10, 10, 10);
    auto *t = new QLabel(titulo);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    t->setFont(f);
    lay->addWidget(t);
    lay->addSpacing(8);
    for (const QString &texto : textos) {
        auto *l = new QLabel(texto);
        l->setWordWrap(true);
        lay->addWidget(l);
    }
    return lay;
}

// Builds the pages in the order of the Pagina enumeration, then the common buttons, and connects
// them last.
TFormVenCadenix::TFormVenCadenix(QWidget *owner)
    : QWidget(owner), m_maestro(std::make_unique<TCadenixMaestro>())
{
    setObjectName(QStringLiteral("FormVenCadenix"));
    setWindowTitle(QStringLiteral("Cadenix"));
    // Closing destroys the window and with it the state of the import, so opening it again starts
    // afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    // An empty path from here means that the user cancelled; BitBtnExaClick then leaves the field
    // alone.
    EligeFichero = [](QWidget *padre) {
        return ui::PideArchivoAbrir(
            padre, QStringLiteral("Elija el fichero de datos a procesar por CADENIX"),
            {QStringLiteral("Todos los archivos (*)"), QStringLiteral("dBase (*.dbf)"),
             QStringLiteral("Paradox (*.db)"), QStringLiteral("Microsoft Access (*.mdb)"),
             QStringLiteral("Texto (*.txt)")});
    };
    // A false answer means that no insurer was chosen, and the current assignment stays.
    EligeCompania = [](QString &codigo, QString &nombre) {
        return SeleccionaCompaniaNombre(codigo, nombre);
    };

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 10, 10, 10);
    PageControlMas = new QStackedWidget;
    lay->addWidget(PageControlMas, 1);

    // 0, welcome.
    pagina(
        QStringLiteral("Asistente para conexión con entidades aseguradoras"),
        {QStringLiteral("Utilice Cadenix para importar información de clientes, productos, "
                        "garantías, pólizas, recibos, comisiones, ... facilitada por las "
                        "aseguradoras a través de fichero informático."),
         QStringLiteral("Para ello solicite los ficheros a su aseguradora y haga clic en "
                        "'Siguiente' para importar la información a Tramonta."),
         QStringLiteral("¡ATENCIÓN! si es la primera vez que utiliza Cadenix, le aconsejamos que "
                        "lea la ayuda o contacte con nuestro departamento de soporte para "
                        "consultar cualquier duda.")});

    // 1, file.
    {
        QVBoxLayout *v = pagina(QStringLiteral("Ruta y fichero origen"),
                                {QStringLiteral("Indique la ruta y nombre del fichero con la "
                                                "información facilitada por la aseguradora.")});
        v->addSpacing(8);
        auto *lFic = new QLabel(QStringLiteral("Fichero origen"));
        v->addWidget(lFic);
        auto *h = new QHBoxLayout;
        EditFic = new QLineEdit;
        EditFic->setObjectName(QStringLiteral("EditFic"));
        lFic->setBuddy(EditFic);
        BitBtnExa = new QPushButton(QStringLiteral("E&xaminar"));
        BitBtnExa->setToolTip(
            QStringLiteral("Abre ventana para seleccionar ruta y fichero con información"));
        h->addWidget(EditFic, 1);
        h->addWidget(BitBtnExa);
        v->addLayout(h);
        v->addSpacing(12);
        auto *form = new QFormLayout;
        LabelEntEmi = new QLabel;
        LabelNumReg = new QLabel;
        LabelEst = new QLabel;
        for (QLabel *l : {LabelEntEmi, LabelNumReg, LabelEst}) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        form->addRow(QStringLiteral("Entidad emisora:"), LabelEntEmi);
        form->addRow(QStringLiteral("Información:"), LabelNumReg);
        form->addRow(QStringLiteral("Estado:"), LabelEst);
        v->addLayout(form);
    }

    // 2, options.
    {
        QVBoxLayout *v = pagina(
            QStringLiteral("Opciones de importación"),
            {QStringLiteral("Fije las opciones que desea para el proceso de importación. Si el "
                            "fichero contiene datos de pólizas y recibos, primero importe las "
                            "pólizas y después los recibos.")});
        v->addSpacing(8);
        RadioButtonPol =
            new QRadioButton(QStringLiteral("Clientes / Productos / Patrimonios / Pólizas"));
        RadioButtonRec = new QRadioButton(QStringLiteral("Recibos / Comisiones"));
        v->addWidget(RadioButtonPol);
        v->addWidget(RadioButtonRec);
        v->addSpacing(12);
        auto *form = new QFormLayout;
        MaskEditFecCar = new QLineEdit;
        MaskEditFecCar->setObjectName(QStringLiteral("MaskEditFecCar"));
        // In a Qt mask "0" permits a digit and "9" requires one, so day and month may be left
        // incomplete and only the year is required. Whether the text is a real date is tested in
        // MaskEditFecCarExit.
        MaskEditFecCar->setInputMask(QStringLiteral("00/00/9999;_"));
        ui::fitToMask(MaskEditFecCar);
        // A line edit with a mask does not signal the end of editing while its text does not fit
        // the mask. The filter sees the loss of focus in that case too.
        MaskEditFecCar->installEventFilter(this);
        form->addRow(QStringLiteral("Fecha de cargo"), MaskEditFecCar);
        auto *h = new QHBoxLayout;
        LabelCia = new QLabel;
        BitBtnAsi = new QPushButton(QStringLiteral("Asig&nar"));
        h->addWidget(LabelCia, 1);
        h->addWidget(BitBtnAsi);
        form->addRow(QStringLiteral("Compañía:"), h);
        v->addLayout(form);
    }

    // 3, analysis.
    {
        QVBoxLayout *v = pagina(
            QStringLiteral("Analizar información"),
            {QStringLiteral("Cadenix ya está preparado para analizar los datos. Haga clic en "
                            "'Analizar', para verificar los ficheros de información."),
             QStringLiteral("Al finalizar este proceso se mostrará un informe detallado en caso "
                            "de encontrar alguna incidencia en los datos.")});
        v->addSpacing(12);
        ProgressBarAna = new QProgressBar;
        ProgressBarAna->setTextVisible(false);
        v->addWidget(ProgressBarAna);
    }

    // 4, incidents.
    {
        QVBoxLayout *v = pagina(
            QStringLiteral("Informe incidencias"),
            {QStringLiteral("Compruebe estas incidencias ahora y vuelva a realizar el proceso de "
                            "análisis o haga clic en 'Siguiente' para continuar. Los datos con "
                            "incidencia podrán ser importados más tarde."),
             QStringLiteral("Haga clic en el botón de 'Enviar' para imprimir un listado con las "
                            "incidencias.")});
        // One query on the scratch database serves both the grid, through the data source, and the
        // printed report, through the row adapter. It has no statement yet: MuestraPagina sets and
        // opens it on entering the incidents page.
        m_inc = std::make_unique<db::Query>(&DApp->DBTemp());
        m_dsInc = new db::DataSource(m_inc.get(), this);
        m_filasInc = std::make_unique<report::DatasetRows>(*m_inc);
        DBGridInc = new ui::DBGrid(m_dsInc);
        // The rows are the outcome of the analysis and are only to be read.
        DBGridInc->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Where the record is in the file, beside its message (which is stored whole).
        DBGridInc->setColumns({{QStringLiteral("Ubicacion"), QStringLiteral("Ubicación"), 190},
                               {QStringLiteral("Mensaje"), QStringLiteral("Mensaje"), 312}});
        DBGridInc->horizontalHeader()->setStretchLastSection(true);
        // A message reads whole: it wraps in its column and its row grows to hold it.
        DBGridInc->setWordWrap(true);
        DBGridInc->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        v->addWidget(DBGridInc, 1);
        auto *h = new QHBoxLayout;
        h->addStretch();
        BitBtnEnv = new QPushButton(QStringLiteral("En&viar"));
        BitBtnEnv->setToolTip(QStringLiteral("Enviar informe"));
        h->addWidget(BitBtnEnv);
        v->addLayout(h);
    }

    // 5, import.
    {
        QVBoxLayout *v = pagina(QStringLiteral("Importar datos"),
                                {QStringLiteral("Ahora ya están preparados los datos para ser "
                                                "importados. Haga clic en 'Importar' para realizar "
                                                "los siguientes procesos:")});
        LabelImpPol = new QLabel(QStringLiteral("Importar Pólizas. Se añaden los datos del "
                                                "fichero facilitado por la entidad aseguradora."));
        LabelImpRec = new QLabel(QStringLiteral("Importar Recibos. Se añaden los datos del "
                                                "fichero facilitado por la entidad aseguradora."));
        for (QLabel *l : {LabelImpPol, LabelImpRec}) {
            l->setWordWrap(true);
            l->setIndent(16);
            v->addWidget(l);
        }
        v->addSpacing(12);
        ProgressBarImp = new QProgressBar;
        ProgressBarImp->setTextVisible(false);
        v->addWidget(ProgressBarImp);
    }

    // 6, end.
    pagina(
        QStringLiteral("Fin del proceso"),
        {QStringLiteral("Finalizado el proceso de importación, realice algunas de las siguientes "
                        "acciones:"),
         QStringLiteral("Haga clic en 'Inicio' para procesar otro fichero de datos."),
         QStringLiteral("Procese informes para visualizar la información importada."),
         QStringLiteral("Revise la ayuda sobre cadenix, donde encontrará información sobre los "
                        "distintos procesos adicionales a realizar tras importar los ficheros.")});
    // Added only now because pagina returns before the controls are in place: a stretch added
    // there would sit above them and push them down. The cast relies on pagina having given each
    // page a QVBoxLayout.
    for (int i = 0; i < PageControlMas->count(); ++i)
        static_cast<QVBoxLayout *>(PageControlMas->widget(i)->layout())->addStretch();

    // The buttons below the pages.
    auto *botones = new QHBoxLayout;
    BitBtnAyu = new QPushButton(QStringLiteral("F1 Ayuda"));
    BitBtnAyu->setToolTip(QStringLiteral("Ayuda Cadenix"));
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"));
    BitBtnCer->setToolTip(QStringLiteral("Cerrar ventana"));
    BitBtnAnt = new QPushButton(QStringLiteral("Anterior"));
    BitBtnSig = new QPushButton(QStringLiteral("Siguiente"));
    BitBtnSig->setDefault(true);
    botones->addWidget(BitBtnAyu);
    botones->addStretch();
    botones->addWidget(BitBtnAnt);
    botones->addWidget(BitBtnSig);
    botones->addWidget(BitBtnCer);
    lay->addLayout(botones);

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 answers only while the focus is in this window or one of its children, so it does not
    // take the key from other windows.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    auto ayuda = [this] { AbreAyuda(this, QStringLiteral("cadenix")); };
    connect(f1, &QShortcut::activated, this, ayuda);
    connect(BitBtnAyu, &QPushButton::clicked, this, ayuda);
    connect(BitBtnCer, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtnSig, &QPushButton::clicked, this, [this] { BitBtnSigClick(); });
    connect(BitBtnAnt, &QPushButton::clicked, this, [this] { BitBtnAntClick(); });
    connect(BitBtnExa, &QPushButton::clicked, this, [this] { BitBtnExaClick(); });
    connect(BitBtnAsi, &QPushButton::clicked, this, [this] { BitBtnAsiClick(); });
    connect(BitBtnEnv, &QPushButton::clicked, this, [this] { BitBtnEnvClick(); });
    // The signal comes for typed text and for a path set by the Examinar button alike, so both
    // ways lead to the same identification.
    connect(EditFic, &QLineEdit::textChanged, this, [this] { EditFicChange(); });

    resize(640, 460);
    // Comes last because it touches the buttons and controls created above.
    MuestraPagina(Bienvenida);
}

TFormVenCadenix::~TFormVenCadenix()
{
    // The window may be closed while the incidents page is showing, with its rows still open.
    m_inc->Close();
}

int TFormVenCadenix::Pagina() const
{
    return PageControlMas->currentIndex();
}

// Each change of page goes through here, forwards or backwards, so a page is prepared again every
// time it is entered. Nothing typed or chosen on the options page outlasts a return to it.
void TFormVenCadenix::MuestraPagina(int p)
{
    // Leaving the incidents closes their rows.
    if (Pagina() == Incidencias && p != Incidencias)
        m_inc->Close();
    PageControlMas->setCurrentIndex(p);
    TCadenixMaestro &m = *m_maestro;
    BitBtnAnt->setVisible(p != Bienvenida);
    BitBtnAnt->setEnabled(true);
    BitBtnAnt->setText(p == Fin ? QStringLiteral("&Inicio") : QStringLiteral("&Anterior"));
    BitBtnSig->setVisible(p != Fin);
    // Enabled first for every page; the file and options pages may switch it off again in the
    // switch below, so this has to stay before it.
    BitBtnSig->setEnabled(true);
    BitBtnSig->setText(p == Analisis      ? QStringLiteral("Anali&zar")
                       : p == Importacion ? QStringLiteral("&Importar")
                                          : QStringLiteral("&Siguiente"));
    switch (p) {
    case Fichero:
        // Entering the page does not identify the file again: the button follows what the shared
        // object currently offers.
        BitBtnSig->setEnabled(m.PolizasPosibles || m.RecibosPosibles);
        EditFic->setFocus();
        break;
    case Opciones: {
        RadioButtonPol->setEnabled(m.PolizasPosibles);
        // Policies are preselected whenever the file can give them, in line with the page's advice
        // to import them before the receipts.
        RadioButtonPol->setChecked(RadioButtonPol->isEnabled());
        RadioButtonRec->setEnabled(m.RecibosPosibles);
        // Qt does not let the checked button of an exclusive pair be unchecked directly. Checking
        // the receipts button is what clears a policies choice left from an earlier file.
        if (!RadioButtonPol->isEnabled())
            RadioButtonRec->setChecked(m.RecibosPosibles);
        // Today is set on each entry, also when the user comes back from the analysis page.
        MaskEditFecCar->setText(hoyTexto());
        LabelCia->setText(m.CodigoCompania.isEmpty()
                              ? QStringLiteral("No asignada")
                              : m.CodigoCompania + QLatin1Char(' ') + m.NombreCompania);
        // Without an assigned insurer the user cannot go on; BitBtnAsiClick enables the button
        // once one is chosen.
        BitBtnSig->setEnabled(!m.CodigoCompania.isEmpty());
        MaskEditFecCar->setFocus();
        break;
    }
    case Analisis:
        ProgressBarAna->reset();
        ProgressBarAna->setValue(0);
        break;
    case Incidencias:
        // Opened on each entry, so the grid shows the incidents of the latest analysis and not
        // rows read before it.
        m_inc->SetSQL(QStringLiteral("SELECT * FROM tblCadenixInforme"));
        m_inc->Open();
        break;
    case Importacion:
        ProgressBarImp->reset();
        ProgressBarImp->setValue(0);
        // Follows the choice stored when the analysis was started, not the current state of the
        // radio buttons.
        LabelImpPol->setVisible(m.PolizasElegidas);
        LabelImpRec->setVisible(m.RecibosElegidos);
        break;
    default:
        break;
    }
}

void TFormVenCadenix::EditFicChange()
{
    // Switched off before anything is tested, so each early return below leaves the user unable to
    // go on with an unidentified file. The labels are cleared for the same reason: they would
    // describe the previous file.
    BitBtnSig->setEnabled(false);
    for (QLabel *l : {LabelEntEmi, LabelNumReg, LabelEst, LabelCia})
        l->clear();
    const QString ruta = EditFic->text();
    // While a path is being typed it mostly names no file yet. That passes without a message, and
    // only an existing file that is not recognised brings up the error.
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
        return;
    TCadenixMaestro &m = *m_maestro;
    bool reconocido = false;
    {
        // The inner block ends the hourglass before the message about an unrecognised file is
        // shown further down.
        ui::HourglassGuard reloj;
        // A false answer means that the identification itself failed, which is not the same as a
        // file read but not recognised, so the message below does not apply.
        if (!ui::guarded(this, [&] { reconocido = m.IdentificarFichero(ruta); }))
            return;
    }
    if (reconocido) {
        LabelEntEmi->setText(m.NombreFormato);
        LabelNumReg->setText(m.Contenido);
        LabelEst->setText(QStringLiteral("Disponible"));
        BitBtnSig->setEnabled(true);
        return;
    }
    LabelEst->setText(QStringLiteral("No disponible"));
    const QChar punto(0x00B7);
    ui::error(QStringLiteral("El fichero no ha podido ser identificado. \n\n"
                             "Esto puede deber a lo siguiente:\n\t") +
                  punto + QStringLiteral(" Formato de fichero no implementado.\n\t") + punto +
                  QStringLiteral(" El origen de los datos puede estar dañado.\n\n"
                                 "Para más información no dude en contactar con ") +
                  QStringLiteral("KESTOVANDA") + QStringLiteral(" Soporte."),
              this);
}

void TFormVenCadenix::BitBtnExaClick()
{
    const QString ruta = EligeFichero ? EligeFichero(this) : QString();
    // Setting the text fires EditFicChange, which does the identification. Picking the path
    // already in the field changes nothing and so identifies nothing.
    if (!ruta.isEmpty())
        EditFic->setText(ruta);
}

void TFormVenCadenix::BitBtnAsiClick()
{
    QString codigo, nombre;
    // Cancelling keeps the insurer assigned before, if there was one.
    if (!EligeCompania || !EligeCompania(codigo, nombre))
        return;
    TCadenixMaestro &m = *m_maestro;
    // Stored in the shared object before saving, so the insurer chosen holds for this import
    // whatever comes of GuardarAsignacion.
    m.CodigoCompania = codigo;
    m.NombreCompania = nombre;
    LabelCia->setText(codigo + QLatin1Char(' ') + nombre);
    ui::guarded(this, [&] { m.GuardarAsignacion(); });
    BitBtnSig->setEnabled(true);
}

// A text that is no date is replaced by today's date after the message, so the field does not keep
// a value that the import could not use.
void TFormVenCadenix::MaskEditFecCarExit()
{
    QDate d;
    if (sys::parseDate(MaskEditFecCar->text(), &d))
        return;
    ui::error(QStringLiteral("ERROR: Valor no válido para la fecha de cargo"), this);
    MaskEditFecCar->setText(hoyTexto());
}

bool TFormVenCadenix::eventFilter(QObject *o, QEvent *e)
{
    if (o == MaskEditFecCar && e->type() == QEvent::FocusOut)
        MaskEditFecCarExit();
    // The event is passed on and not consumed, so the line edit still handles its own loss of
    // focus.
    return QWidget::eventFilter(o, e);
}

// Runs a long pass with the window locked and answers whether it ended without an exception.
// Callers change page only on true, so after a failure the user stays on the same page and can try
// again.
bool TFormVenCadenix::mientrasOcupado(const std::function<void()> &trabajo)
{
    // The window and its buttons wait for the pass; they come back before any error is told.
    auto ocupado = [this](bool si) {
        BitBtnSig->setEnabled(!si);
        BitBtnAnt->setEnabled(!si);
        BitBtnCer->setEnabled(!si);
        setEnabled(!si);
    };
    // The exception is kept instead of being reported inside the catch, so that the lock is lifted
    // first and the message does not open over a disabled window.
    std::exception_ptr error;
    ocupado(true);
    try {
        // The bar lets pending messages run: the window and its frame stay until the pass ends.
        const TrabajoEnCurso enCurso(this);
        trabajo();
    } catch (...) {
        // By now enCurso has been destroyed, since leaving the try block ends it on success and on
        // failure alike.
        error = std::current_exception();
    }
    ocupado(false);
    if (error)
        ui::reportException(error, this);
    return !error;
}

// Does the work of the current page and moves on only if it succeeds. Pages without work of their
// own, the welcome and the file page, fall to the default and simply step forward.
void TFormVenCadenix::BitBtnSigClick()
{
    TCadenixMaestro &m = *m_maestro;
    switch (Pagina()) {
    case Opciones: {
        // Policies in format "3" also need ramosc.csv in the folder of the chosen file. The test
        // comes before the analysis page, so the user hears of it before starting the pass;
        // receipts in that format do not need it.
        if (RadioButtonPol->isChecked() && m.CodigoFormato == QLatin1String("3")) {
            const QFileInfo fi(m.Fichero);
            if (!QFileInfo::exists(fi.dir().filePath(QStringLiteral("ramosc.csv")))) {
                ui::error(QStringLiteral("Falta fichero ramosc.csv. Sitúe el fichero ramosc.csv "
                                         "en la misma carpeta que el fichero ") +
                              fi.fileName(),
                          this);
                return;
            }
        }
        MuestraPagina(Analisis);
        return;
    }
    case Analisis: {
        // The choices must be copied before AnalizarFichero runs on the same object. The labels of
        // the import page read them later as well.
        m.PolizasElegidas = RadioButtonPol->isChecked();
        m.RecibosElegidos = RadioButtonRec->isChecked();
        bool incidencias = false;
        if (!mientrasOcupado([&] { incidencias = m.AnalizarFichero(ProgressBarAna); }))
            return;
        // The incidents page is passed over when the analysis found none.
        MuestraPagina(incidencias ? Incidencias : Importacion);
        return;
    }
    case Incidencias:
        // Incidents do not stop the import as long as at least one record can be imported.
        if (m.Importables != 0)
            MuestraPagina(Importacion);
        else
            ui::error(QStringLiteral("No se puede importar ningún dato. Todos los registros "
                                     "presentan alguna incidencia."),
                      this);
        return;
    case Importacion: {
        QDate cargo;
        // The field is read again here, at the time of the import; a text that does not parse
        // gives today's date.
        if (!sys::parseDate(MaskEditFecCar->text(), &cargo))
            cargo = QDate::currentDate();
        if (!mientrasOcupado([&] { m.ImportarFichero(ProgressBarImp, cargo); }))
            return;
        // The end page is shown first, so the list of failures appears over it and the user is
        // already there after closing the message.
        MuestraPagina(Fin);
        muestraFallos();
        return;
    }
    default:
        MuestraPagina(Pagina() + 1);
    }
}

// Does nothing when the import left no failures. Otherwise it shows one message with the full
// count and a line with the reason for each listed record.
void TFormVenCadenix::muestraFallos()
{
    const TCadenixMaestro &m = *m_maestro;
    if (m.Fallos.empty())
        return;
    // What was not imported is told, with its reason, instead of passing in silence.
    QString texto =
        m.Fallos.size() == 1
            ? QStringLiteral("1 registro no ha sido importado:")
            : QStringLiteral("%1 registros no han sido importados:").arg(m.Fallos.size());
    int listados = 0;
    for (const TFalloCadenix &f : m.Fallos) {
        // The list stops after 30 records to keep the message to a usable height. With 45 failures
        // the heading says 45, 30 lines follow and "..." stands for the rest.
        if (++listados > 30) {
            texto += QStringLiteral("\n...");
            break;
        }
        texto += QStringLiteral("\nRecibo nº ") + f.referencia + QStringLiteral(": ") + f.motivo;
    }
    ui::error(texto, this);
}

void TFormVenCadenix::BitBtnAntClick()
{
    const int p = Pagina();
    // From the end page the button reads "Inicio" and returns to the welcome page, ready for
    // another file.
    if (p == Fin)
        MuestraPagina(Bienvenida);
    else if (p == Importacion)
        MuestraPagina(m_maestro->Importables != 0 ? Analisis : Incidencias);
    else if (p > Bienvenida)
        MuestraPagina(p - 1);
}

// Prints from the same open query that fills the grid, so the report holds the incidents on
// screen. The button sits on the incidents page, where MuestraPagina has opened those rows.
void TFormVenCadenix::BitBtnEnvClick()
{
    const TCadenixMaestro &m = *m_maestro;
    const QDateTime ahora = QDateTime::currentDateTime();
    ui::guarded(this, [&] {
        EnviarInforme(m_filasInc.get(), NombreUsuario,
                      QStringLiteral("Incidencias de fichero aseguradora ") + m.NombreFormato +
                          QStringLiteral(" asignados a compañía ") + m.CodigoCompania +
                          QLatin1Char(' ') + m.NombreCompania + QStringLiteral(" en Tramonta"),
                      ahora, ahora, QString(),
                      {report::reportClass<TQRCadenixLisError>(
                          QStringLiteral("Informe incidencias Cadenix"))},
                      nullptr);
    });
}

void VentanaCadenix()
{
    // Without a host window there is nowhere to open the wizard, and the call does nothing.
    if (!AnfitrionActual())
        return;
    // FormVenCadenix is handed over together with the function that creates the window, so the
    // host can tell from the pointer whether one is already open.
    AnfitrionActual()->AbreUnica(FormVenCadenix, [] { return new TFormVenCadenix; });
}

namespace {
// Registered while the program's static objects are being built, so the action is known by this
// name without any other call to this code.
RegistroAccion regAccion("ActionCadenix", [](TAnfitrion &) { VentanaCadenix(); });
} // namespace
