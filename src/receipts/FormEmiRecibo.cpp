/*
 * Prints receipts chosen by criteria and notes each one in the register of communications. Imprime
 * carries the flow: criterios() and opciones() copy the widgets into plain structures,
 * CondicionEmision turns the first into an SQL condition with bound parameters, and TQREmiRec
 * takes the second to lay out the page. The report's rows are loaded with that condition after it
 * is built, and the same rows are walked again after printing to write the register. Blank dates,
 * zero codes and half-checked boxes all mean "no condition" along this path.
 */
#include "receipts/FormEmiRecibo.h"

#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Membrete.h"
#include "core/Piezas.h"
#include "platform/db/Errors.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/Modal.h"
#include "ui/FormImprimir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using report::BandType;

namespace {

// Text that sys::parseDate refuses becomes an invalid date, which CondicionEmision takes as an
// open end of the range.
QDate fechaDe(const QLineEdit *e)
{
    QDate d;
    return sys::parseDate(e->text().trimmed(), &d) ? d : QDate();
}

// The query must return the code first and the name second. The blank first entry carries 0, the
// value that CondicionEmision reads as no filter.
void llenaLista(QComboBox *c, const QString &sql)
{
    c->addItem(QString(), 0);
    for (const auto &f : DApp->Base().select(sql).rows)
        c->addItem(f.value(1).toString(), f.value(0).toInt());
}

// A policy's guarantees as "Valor - Garantía", odd ones (left) or even ones (right).
QString garantias(int poliza, bool izquierda)
{
    // The counter advances on every row, whichever side is wanted, so the two calls for a policy
    // split the same ordered list between them. With five guarantees the left side gets the first,
    // third and fifth and the right side the second and fourth. The ORDER BY matters: without a
    // fixed order the two queries could repeat one guarantee and lose another.
    QStringList l;
    int i = 0;
    for (const auto &f : DApp->Base()
                             .select(QStringLiteral("SELECT det.Valor, gar.Garantia FROM PolGar "
                                                    "det LEFT JOIN Garantia gar ON gar.Codigo = "
                                                    "det.Garantia WHERE det.Poliza = :p ORDER BY "
                                                    "det.Codigo"),
                                     {{QStringLiteral("p"), poliza}})
                             .rows)
        if ((i++ % 2 == 0) == izquierda)
            l << f.value(0).toString() + QStringLiteral(" - ") + f.value(1).toString();
    return l.join(QLatin1Char('\n'));
}

} // namespace

// Builds the WHERE text and appends its values to params, so the two must be handed on together.
// With production and portfolio marked, "100" as the first number, company 7 and both collection
// boxes half-checked, the result is "(rec.TipRec = 'P' OR rec.TipRec = 'C') AND rec.Codigo >=
// :desde AND rec.Compania = :Compania", with the values 100 and 7. Throws db::Error when no type
// is marked or a receipt number isn't an integer.
QString CondicionEmision(const CriteriosEmision &c, db::Params &params)
{
    QStringList tipos;
    for (const auto &[marcado, letra] : {std::pair{c.produccion, "P"}, std::pair{c.cartera, "C"},
                                         std::pair{c.suplementos, "S"}, std::pair{c.extornos, "E"}})
        if (marcado)
            tipos << QStringLiteral("rec.TipRec = '%1'").arg(QLatin1String(letra));
    // Stopping here avoids an empty pair of parentheses, which isn't valid SQL.
    if (tipos.isEmpty())
        throw db::Error(QStringLiteral("Marque algún tipo de recibo."));
    // AND binds tighter than OR, so without the parentheses the later conditions would apply just
    // to the last type in the list.
    QString w = QLatin1Char('(') + tipos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // Blank text leaves that end of the range open. toInt also fails on a number too large for an
    // int, so 99999999999 gets the same message as letters do.
    auto numero = [&](const QString &texto, const char *op, const char *nombre) {
        if (texto.trimmed().isEmpty())
            return;
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("Nº Rbo.: '%1' no es un número entero.").arg(texto));
        w += QStringLiteral(" AND rec.Codigo %1 :%2").arg(QLatin1String(op), QLatin1String(nombre));
        params.append({QString::fromLatin1(nombre), n});
    };
    numero(c.desde, ">=", "desde");
    numero(c.hasta, "<=", "hasta");
    // Both ends are included, so the same date in the two edits selects a single day. The campo,
    // op and nombre texts go straight into the SQL and must stay constants of this function; the
    // date itself is bound.
    auto fecha = [&](const QDate &d, const char *campo, const char *op, const char *nombre) {
        if (!d.isValid())
            return;
        w += QStringLiteral(" AND rec.%1 %2 :%3")
                 .arg(QLatin1String(campo), QLatin1String(op), QLatin1String(nombre));
        params.append({QString::fromLatin1(nombre), d});
    };
    fecha(c.efectoDesde, "Efecto", ">=", "efd");
    fecha(c.efectoHasta, "Efecto", "<=", "efh");
    fecha(c.cargoDesde, "FecCargo", ">=", "cad");
    fecha(c.cargoHasta, "FecCargo", "<=", "cah");
    // arg() replaces both %1 marks, so the column name doubles as the parameter name. For that
    // reason a column can be filtered once at most per condition.
    auto codigo = [&](int v, const char *campo) {
        if (v == 0)
            return;
        w += QStringLiteral(" AND rec.%1 = :%1").arg(QLatin1String(campo));
        params.append({QString::fromLatin1(campo), v});
    };
    codigo(c.compania, "Compania");
    codigo(c.proveedor, "Proveedor");
    codigo(c.subagente, "SubAgente");
    codigo(c.cobrador, "Cobrador");
    // Unchecked is a filter too: it asks for receipts whose flag is 0. Only the middle state
    // leaves the flag out of the condition.
    auto marca = [&](Qt::CheckState s, const char *campo) {
        if (s == Qt::PartiallyChecked)
            return;
        w += QStringLiteral(" AND rec.%1 = :%1").arg(QLatin1String(campo));
        params.append({QString::fromLatin1(campo), s == Qt::Checked ? 1 : 0});
    };
    marca(c.cobroCompania, "CobCia");
    marca(c.cobroBanco, "CobBan");
    return w;
}

// Drops the last four characters when asked to: "1234567890" prints as "123456". A number of four
// characters or fewer is kept whole, since cutting it would leave nothing to print.
QString NumeroPolizaEmision(const QString &poliza, bool parcial)
{
    return parcial && poliza.size() > 4 ? poliza.left(poliza.size() - 4) : poliza;
}

// Lays out the bands and declares the computed columns; the receipts themselves are loaded later
// by Imprime. Fields refer to columns by name, so a column renamed in the query or in
// addCalculated has to be renamed in the layout as well.
TQREmiRec::TQREmiRec(const OpcionesEmision &o)
{
    name = QStringLiteral("TQREmiRec");
    title = QStringLiteral("Emisión de recibos");
    description = QStringList{QStringLiteral("Recibos")};
    printIfEmpty = false;
    setDataSet(&m_datos.Rec);
    // Copied so that the lambda below can capture it by value. The lambda runs while rows are
    // read, after this constructor has returned, and Imprime passes a temporary as o, so a
    // captured reference would dangle.
    const bool parcial = o.polizaParcial;
    m_datos.Rec.addCalculated(
        QStringLiteral("NumPoliza"), [parcial](const report::SqlRows &r, const QVariantList &f) {
            return NumeroPolizaEmision(r.valueIn(f, QStringLiteral("lPol")).toString(), parcial);
        });
    // The form fills the foot of the page on pre-printed paper.
    report::Band &cab = addBand(BandType::PageHeader, 184, QStringLiteral("PageHeaderBand"));
    // The enabled header takes up 184 units above the detail, which itself needs 92. That is why
    // the form offers this option only together with one receipt per page.
    cab.enabled = o.pie;
    QString empresa, telefonos;
    QStringList lineas;
    // Sorts the letterhead by label: the company name and the telephones get their own places at
    // the top, "QRLabelEmpSom" is left out, and every other line is joined into the small print at
    // the foot of the receipt.
    for (const TLineaMembrete &l : TextosMembrete()) {
        if (l.etiqueta == QLatin1String("QRLabelEmp"))
            empresa = l.texto;
        else if (l.etiqueta == QLatin1String("QRLabelTlf"))
            telefonos = l.texto;
        else if (l.etiqueta != QLatin1String("QRLabelEmpSom"))
            lineas << l.texto;
    }
    const QString fiscal = UnePiezas(lineas, QStringLiteral(" · "));
    report::Band &d = addBand(BandType::Detail, 92, QStringLiteral("DetailBand"));
    d.forceNewPage = o.unoPorHoja;
    d.label(0, 0, 120, 6, empresa).bold().italic().size(11);
    d.label(60, 6, 130, 4, telefonos).size(7).right();
    // Puts a caption 3.5 high with its field of height 5 right below it. A box at y = 12 therefore
    // ends at 20.5, just clear of the next row at 21; keep that spacing when moving rows.
    auto caja = [&](double x, double y, double w, const QString &t, const QString &campo,
                    bool negrita = false) {
        d.label(x, y, w, 3.5, t).size(6).bold();
        auto &f = d.field(x, y + 3.5, w, 5, campo).size(negrita ? 10 : 8);
        if (negrita)
            f.bold().right();
    };
    d.box(0, 11, 190, 20);
    caja(2, 12, 60, QStringLiteral("COMPAÑÍA"), QStringLiteral("lCia"));
    caja(64, 12, 30, QStringLiteral("Nº RBO. CIA."), QStringLiteral("RecCia"));
    caja(96, 12, 30, QStringLiteral("Nº PÓLIZA"), QStringLiteral("NumPoliza"));
    caja(128, 12, 20, QStringLiteral("Nº RECIBO"), QStringLiteral("Codigo"));
    caja(150, 12, 38, QStringLiteral("T O T A L"), QStringLiteral("Total"), true);
    caja(2, 21, 50, QStringLiteral("PRODUCTO"), QStringLiteral("lRam"));
    caja(54, 21, 50, QStringLiteral("RIESGO ASEGURADO"), QStringLiteral("Patrimonio"));
    d.field(54, 27, 50, 4, QStringLiteral("MatRef")).size(7);
    caja(106, 21, 20, QStringLiteral("PRIMA NETA"), QStringLiteral("Prima"));
    caja(127, 21, 20, QStringLiteral("CONSORCIO"), QStringLiteral("Consorcio"));
    caja(148, 21, 20, QStringLiteral("IMPUESTOS"), QStringLiteral("Impuesto"));
    caja(169, 21, 19, QStringLiteral("I.P.S."), QStringLiteral("RecExt"));
    d.box(0, 32, 190, 18);
    d.label(2, 33, 40, 3.5, QStringLiteral("GARANTÍAS")).size(6).bold();
    d.memoField(2, 37, 92, 12, QStringLiteral("GarIzq")).size(7);
    d.memoField(96, 37, 92, 12, QStringLiteral("GarDer")).size(7);
    // Worked out for each receipt from its policy code. Together with GarDer this costs two
    // queries per receipt, which counts when a long range is printed.
    m_datos.Rec.addCalculated(
        QStringLiteral("GarIzq"), [](const report::SqlRows &r, const QVariantList &f) {
            return garantias(r.valueIn(f, QStringLiteral("Poliza")).toInt(), true);
        });
    m_datos.Rec.addCalculated(
        QStringLiteral("GarDer"), [](const report::SqlRows &r, const QVariantList &f) {
            return garantias(r.valueIn(f, QStringLiteral("Poliza")).toInt(), false);
        });
    d.box(0, 51, 190, 10);
    caja(2, 52, 22, QStringLiteral("EFECTO"), QStringLiteral("Efecto"));
    caja(26, 52, 22, QStringLiteral("VTO"), QStringLiteral("Vto"));
    d.label(50, 52, 22, 3.5, QStringLiteral("EMITIDO")).size(6).bold();
    d.sysData(50, 55.5, 22, 5, report::SysDataKind::Date).size(8);
    caja(74, 52, 14, QStringLiteral("SUB"), QStringLiteral("SubAgente"));
    caja(90, 52, 14, QStringLiteral("COB"), QStringLiteral("Cobrador"));
    // Without the signature option the label stays in place with empty text, so nothing else on
    // the receipt moves.
    d.label(140, 52, 48, 3.5, o.firma ? QStringLiteral("FIRMA Y SELLO") : QString()).size(6).bold();
    d.box(0, 62, 190, 22);
    d.label(2, 63, 30, 3.5, QStringLiteral("TOMADOR")).size(6).bold();
    d.field(2, 67, 14, 4.5, QStringLiteral("Tomador")).size(8);
    d.field(18, 67, 70, 4.5, QStringLiteral("lTom")).size(8).bold();
    d.field(2, 71.5, 40, 4.5, QStringLiteral("lNifT")).size(8);
    d.field(2, 76, 86, 4.5, QStringLiteral("lDirT")).size(8);
    d.field(2, 80, 86, 4, QStringLiteral("LineaPob")).size(8);
    m_datos.Rec.addCalculated(
        QStringLiteral("LineaPob"), [](const report::SqlRows &r, const QVariantList &f) {
            return UnePoblacion(r.valueIn(f, QStringLiteral("lPosT")).toString(),
                                r.valueIn(f, QStringLiteral("lPobT")).toString(),
                                r.valueIn(f, QStringLiteral("lPrvT")).toString());
        });
    // The free text is the same on every receipt of the run; splitting it at line breaks keeps the
    // lines as the user typed them.
    d.memo(96, 63, 92, 20, o.texto.split(QLatin1Char('\n'))).size(8);
    d.label(0, 85, 190, 3.5, fiscal).size(6).center();
    m_datos.Rec.loadKeys({});
    for (const char *f : {"Prima", "Consorcio", "Impuesto", "RecExt", "Total"})
        m_datos.Rec.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0.00"));
}

// Creates the widgets first, then the layouts and last the button connections. The lambdas keep
// the repeated settings of each kind of widget in one place, and the object names equal the member
// names.
TFormEmiRecibo::TFormEmiRecibo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEmiRecibo"));
    setWindowTitle(QStringLiteral("Emisión recibos"));
    PideArchivoPdf = PideArchivoPdfDialogo;
    auto edit = [this](const char *nombre, bool fecha) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nombre));
        // Must come before fitToMask, which sizes the edit from it. text() leaves out the unfilled
        // positions, so an untouched date reads as "//" and not as an empty string.
        if (fecha)
            e->setInputMask(QStringLiteral("99/99/0000;_"));
        e->setMaximumWidth(110);
        if (fecha)
            ui::fitToMask(e);
        return e;
    };
    EditDesde = edit("EditDesde", false);
    EditHasta = edit("EditHasta", false);
    EditEfeDesde = edit("EditEfeDesde", true);
    EditEfeHasta = edit("EditEfeHasta", true);
    EditCarDesde = edit("EditCarDesde", true);
    EditCarHasta = edit("EditCarHasta", true);
    auto lista = [this](const char *nombre, const QString &sql) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setMaxVisibleItems(16);
        ui::guarded(this, [&] { llenaLista(c, sql); });
        return c;
    };
    ComboCompania = lista(
        "ComboCompania", QStringLiteral("SELECT Codigo, Compania FROM Compania ORDER BY Compania"));
    ComboProveedor =
        lista("ComboProveedor",
              QStringLiteral("SELECT Codigo, Proveedor FROM Proveedo ORDER BY Proveedor"));
    // This list takes agents in state 'A' or 'M', the collectors' list below just those in 'A'. An
    // agent in 'M' can thus be chosen here but not as collector.
    ComboSubagente = lista("ComboSubagente",
                           QStringLiteral("SELECT Codigo, Subagente FROM Subagent WHERE Estado = "
                                          "'A' OR Estado = 'M' ORDER BY Subagente"));
    ComboCobrador = lista("ComboCobrador", QStringLiteral("SELECT Codigo, Subagente FROM Subagent "
                                                          "WHERE Estado = 'A' ORDER BY Subagente"));
    // Marked by default, which suits the four receipt types: an untouched form covers them all and
    // passes the check in CondicionEmision. The print options pass false explicitly.
    auto marca = [this](const QString &t, const char *nombre, bool marcada = true) {
        auto *c = new QCheckBox(t, this);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setChecked(marcada);
        return c;
    };
    CheckP = marca(QStringLiteral("(P) Producción"), "CheckP");
    CheckC = marca(QStringLiteral("(C) Cartera"), "CheckC");
    CheckE = marca(QStringLiteral("(E) Extornos"), "CheckE");
    CheckS = marca(QStringLiteral("(S) Suplementos"), "CheckS");
    CheckCobCia = marca(QStringLiteral("Cobro compañía"), "CheckCobCia");
    CheckCobCia->setTristate(true);
    // marca() has just left the box checked, which would limit the run to receipts collected by
    // the company. The middle state makes the form start without that condition.
    CheckCobCia->setCheckState(Qt::PartiallyChecked);
    CheckCobCia->setToolTip(QStringLiteral("Cobro Compañía"));
    CheckCobBan = marca(QStringLiteral("Cobro banco"), "CheckCobBan");
    CheckCobBan->setTristate(true);
    CheckCobBan->setCheckState(Qt::PartiallyChecked);
    CheckCobBan->setToolTip(QStringLiteral("Cobro Banco"));
    CheckFirma = marca(QStringLiteral("Firma y sello"), "CheckFirma", false);
    CheckUnoPorHoja = marca(QStringLiteral("Uno por hoja"), "CheckUnoPorHoja", false);
    CheckPie = marca(QStringLiteral("En pie de página"), "CheckPie", false);
    CheckPie->setEnabled(false);
    CheckParcial = marca(QStringLiteral("Nº póliza parcial"), "CheckParcial", false);
    // Keeps the rule that the foot-of-page option is never on without one receipt per page.
    // Disabling the box wouldn't be enough, because opciones() reads its mark even when it is
    // disabled.
    connect(CheckUnoPorHoja, &QCheckBox::toggled, this, [this](bool on) {
        CheckPie->setEnabled(on);
        if (!on)
            CheckPie->setChecked(false);
    });
    MemoTexto = new QPlainTextEdit(this);
    MemoTexto->setObjectName(QStringLiteral("MemoTexto"));
    MemoTexto->setMaximumHeight(70);
    ComboDestino = new QComboBox(this);
    ComboDestino->setObjectName(QStringLiteral("ComboDestino"));
    RellenaDestinos(ComboDestino);

    auto *g = new QGridLayout;
    int fila = 0;
    // fila is captured by reference and shared with the loop over the combos below, so rows stack
    // in the order of the calls.
    auto rango = [&](const QString &t, QLineEdit *a, QLineEdit *b) {
        g->addWidget(new QLabel(t, this), fila, 0);
        g->addWidget(a, fila, 1);
        g->addWidget(b, fila, 2);
        ++fila;
    };
    rango(QStringLiteral("Nº Rbo."), EditDesde, EditHasta);
    rango(QStringLiteral("F. Efecto"), EditEfeDesde, EditEfeHasta);
    rango(QStringLiteral("F. Cargo"), EditCarDesde, EditCarHasta);
    for (const auto &[t, c] :
         {std::pair{"Compañía", ComboCompania}, std::pair{"Proveedor", ComboProveedor},
          std::pair{"Sub/Agente", ComboSubagente}, std::pair{"Cobrador", ComboCobrador}}) {
        // Read as UTF-8 because "Compañía" has accented letters, which fromLatin1 would garble.
        g->addWidget(new QLabel(QString::fromUtf8(t), this), fila, 0);
        g->addWidget(c, fila++, 1, 1, 2);
    }
    auto *tipos = new QGroupBox(QStringLiteral("Tipo recibo"), this);
    auto *lt = new QVBoxLayout(tipos);
    for (QCheckBox *c : {CheckP, CheckC, CheckE, CheckS})
        lt->addWidget(c);
    auto *opciones = new QVBoxLayout;
    opciones->addWidget(tipos);
    for (QCheckBox *c :
         {CheckCobCia, CheckCobBan, CheckFirma, CheckUnoPorHoja, CheckPie, CheckParcial})
        opciones->addWidget(c);
    opciones->addStretch(1);
    auto *arriba = new QHBoxLayout;
    arriba->addLayout(g, 1);
    arriba->addLayout(opciones);
    auto boton = [this](const QString &t, const char *nombre, const QString &pista) {
        auto *b = new QPushButton(t, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setToolTip(pista);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the
        // edits would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), "BitBtnCerrar", QStringLiteral("Cerrar"));
    BitBtnAyuda = boton(QStringLiteral("A&yud."), "BitBtnAyuda", QStringLiteral("Ayuda"));
    BitBtnImprimir = boton(QStringLiteral("&Impr."), "BitBtnImprimir", QStringLiteral("Imprimir"));
    BitBtnPrev =
        boton(QStringLiteral("Pre&v."), "BitBtnPrev", QStringLiteral("Presentación preliminar"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(new QLabel(QStringLiteral("Destino"), this));
    botones->addWidget(ComboDestino, 1);
    for (QPushButton *b : {BitBtnImprimir, BitBtnPrev, BitBtnAyuda, BitBtnCerrar})
        botones->addWidget(b);
    auto *caja = new QVBoxLayout(this);
    caja->addLayout(arriba);
    caja->addWidget(new QLabel(QStringLiteral("Texto a incluir en recibos"), this));
    caja->addWidget(MemoTexto);
    caja->addLayout(botones);
    resize(640, 520);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("52500")); });
    connect(BitBtnImprimir, &QPushButton::clicked, this, [this] { Imprime(false); });
    connect(BitBtnPrev, &QPushButton::clicked, this, [this] { Imprime(true); });
}

// The receipt numbers are handed over as typed, so that CondicionEmision can quote the wrong text
// in its message. An unset combo gives 0.
CriteriosEmision TFormEmiRecibo::criterios() const
{
    CriteriosEmision c;
    c.desde = EditDesde->text();
    c.hasta = EditHasta->text();
    c.efectoDesde = fechaDe(EditEfeDesde);
    c.efectoHasta = fechaDe(EditEfeHasta);
    c.cargoDesde = fechaDe(EditCarDesde);
    c.cargoHasta = fechaDe(EditCarHasta);
    c.compania = ComboCompania->currentData().toInt();
    c.proveedor = ComboProveedor->currentData().toInt();
    c.subagente = ComboSubagente->currentData().toInt();
    c.cobrador = ComboCobrador->currentData().toInt();
    c.produccion = CheckP->isChecked();
    c.cartera = CheckC->isChecked();
    c.extornos = CheckE->isChecked();
    c.suplementos = CheckS->isChecked();
    c.cobroCompania = CheckCobCia->checkState();
    c.cobroBanco = CheckCobBan->checkState();
    return c;
}

// Filled by position: text, signature, one per page, foot of page, partial policy number. The last
// four are all bool, so swapping two would compile without complaint and change the printout.
OpcionesEmision TFormEmiRecibo::opciones() const
{
    return {MemoTexto->toPlainText(), CheckFirma->isChecked(), CheckUnoPorHoja->isChecked(),
            CheckPie->isChecked(), CheckParcial->isChecked()};
}

// Returns how many receipts were noted in the register, which is 0 when none match or when
// ImprimeInforme returns false.
int TFormEmiRecibo::Imprime(bool previsualizar)
{
    int anotados = 0;
    ui::guarded(this, [&] {
        db::Params params;
        // Comes before the report is built, so a wrong criterion throws without laying out or
        // loading anything.
        const QString condicion = CondicionEmision(criterios(), params);
        TQREmiRec r(opciones());
        r.datos().Rec.loadWhere(condicion, params);
        if (r.datos().Rec.rowCount() == 0) {
            ui::error(QStringLiteral("No se han encontrado recibos con las condiciones "
                                     "especificadas."),
                      this);
            return;
        }
        // Leaving here skips the register, so no document is noted as sent unless ImprimeInforme
        // reports success.
        if (!ImprimeInforme(this, r, previsualizar, ComboDestino, PideArchivoPdf, [] {}))
            return;
        // Each printed receipt goes to the register as a document sent to its holder.
        db::Transaction t(DApp->Base());
        // Starts again from the first row, since producing the report moves through the same data
        // set.
        for (r.datos().Rec.first(); !r.datos().Rec.eof(); r.datos().Rec.next()) {
            // The entry names the holder as recipient and the receipt as the related record, and
            // stores the text of the chosen destination as it stands in the combo.
            DApp->AnotaComunicado(QStringLiteral("S"), QStringLiteral("Cli"),
                                  r.datos().Rec.value(QStringLiteral("Tomador")).toInt(), 2, 1,
                                  QStringLiteral("Emisión recibo"), QString(),
                                  ComboDestino->currentText(), QStringLiteral("T"),
                                  QStringLiteral("Rec"),
                                  r.datos().Rec.value(QStringLiteral("Codigo")).toInt());
            ++anotados;
        }
        // A single commit after the loop: if one entry throws, this line isn't reached and the run
        // is never committed in part.
        t.commit();
    });
    return anotados;
}

// A receipt other than 0 fills both ends of the range, so 1234 asks for codes from 1234 to 1234.
// The user can still change every criterion before printing. With 0 the range stays blank.
void EmiteRecibos(int recibo)
{
    TFormEmiRecibo f;
    if (recibo != 0) {
        f.EditDesde->setText(QString::number(recibo));
        f.EditHasta->setText(QString::number(recibo));
    }
    ui::EjecutaModal(f);
}

namespace {
// Ties the action name to the form during static initialisation. The host argument isn't used, as
// the form opens without a parent.
const RegistroAccion regEmision("ActionEmiRecibo", [](TAnfitrion &) { EmiteRecibos(); });
} // namespace
