/*
 * Lists the policies marked for generation and hands them to GeneraRecibos, which creates the
 * receipts. Selecciona fills the grid and opens the selection; Genera does nothing without one,
 * runs the listed codes under a progress box and then calls Selecciona again. What is still marked
 * after the run decides between the error and the success message, not the counts that the run
 * returned. The grid is therefore both the display and the input of the job.
 */
#include "FormGenRecibo.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "receipts/GeneraRecibos.h"
#include "ui/ComboCodigo.h"
#include "ui/Selecciona.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

// Qt sets it to null when the window deletes itself on closing, so it is not left pointing at a
// destroyed window.
QPointer<TFormGenRecibo> FormGenRecibo;

namespace {
const QString kTitulo = QStringLiteral("Generar Recibos de Producción y Cartera");
}

TFormGenRecibo::TFormGenRecibo(QWidget *owner) : QWidget(owner)
{
    setWindowTitle(kTitulo);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    auto *lCia = new QLabel(QStringLiteral("Co&mpañía"));
    ComboCia = new TComboCodigo(QStringLiteral("Compania"), QStringLiteral("Compania"),
                                [](int c) { return SeleccionaCompania(c); });
    ComboCia->setMinimumWidth(260);
    lCia->setBuddy(ComboCia);
    BSel = new QPushButton(QStringLiteral("Se&l."));
    BSel->setToolTip(QStringLiteral("Seleccionar Pólizas"));
    BGen = new QPushButton(QStringLiteral("&Gen."));
    BGen->setToolTip(QStringLiteral("Generar recibos"));
    BAyuda = new QPushButton(QStringLiteral("A&yud."));
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    arriba->addWidget(lCia);
    arriba->addWidget(ComboCia);
    arriba->addWidget(BSel);
    arriba->addWidget(BGen);
    arriba->addStretch();
    arriba->addWidget(BAyuda);
    arriba->addWidget(BCerrar);
    // The widgets of the row were created without a parent; attaching the row to the window's
    // layout gives them one, and with it their deletion.
    lay->addLayout(arriba);
    auto *medio = new QHBoxLayout;
    auto *lGrid = new QLabel(QStringLiteral("&Vencimientos"));
    LabelNum = new QLabel(QStringLiteral("0"));
    medio->addWidget(lGrid);
    medio->addStretch();
    medio->addWidget(LabelNum);
    lay->addLayout(medio);
    Grid = new QTableWidget(0, 7);
    lGrid->setBuddy(Grid);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Pr. Nº"), QStringLiteral("C"),
                                     QStringLiteral("Póliza Nº"), QStringLiteral("Compañía"),
                                     QStringLiteral("Tomador"), QStringLiteral("Matr./Ref."),
                                     QStringLiteral("Riesgo")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(Grid);
    resize(760, 420);

    connect(BSel, &QPushButton::clicked, this, [this] { Selecciona(); });
    // Exceptions from the run are caught at the button, because they must not travel through Qt's
    // event loop.
    connect(BGen, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { Genera(); }); });
    connect(BAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("32000")); });
    connect(BCerrar, &QPushButton::clicked, this, [this] { close(); });
}

int TFormGenRecibo::Selecciona()
{
    const int compania = ComboCia->currentData().toInt();
    db::Params p{{QStringLiteral("g"), true}};
    // The outer joins keep a marked policy listed even when its insurer, client or Patrimo row is
    // missing; inner joins would hide it from Genera too. The seven columns follow the grid's
    // order, and Codigo must stay first because Genera reads it back from there.
    QString sql = QStringLiteral(
        "SELECT mas.Codigo, mas.Clase, mas.Poliza, cia.Compania, cli.Cliente, pat.MatRef, "
        "pat.Patrimonio FROM Poliza mas "
        "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = mas.IDPatrimonio "
        "LEFT OUTER JOIN Compania cia ON cia.Codigo = mas.Compania "
        "LEFT OUTER JOIN Cliente cli ON cli.Codigo = mas.Tomador "
        "WHERE mas.GenRec = :g");
    // Code 0 means no insurer chosen, and marked policies of every insurer are then listed.
    if (compania != 0) {
        sql += QStringLiteral(" AND mas.Compania = :c");
        p.push_back({QStringLiteral("c"), compania});
    }
    const db::ResultSet rs = DApp->Base().select(sql + QStringLiteral(" ORDER BY mas.Codigo"), p);
    Grid->setRowCount(rs.rows.size());
    for (int i = 0; i < rs.rows.size(); ++i)
        for (int c = 0; c < 7; ++c) {
            auto *it = new QTableWidgetItem(rs.rows[i].value(c).toString());
            if (c == 0)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces.
            Grid->setItem(i, c, it);
        }
    Grid->resizeColumnsToContents();
    m_abierta = !rs.rows.isEmpty();
    LabelNum->setText(QString::number(rs.rows.size()));
    if (m_abierta)
        Grid->setFocus();
    else
        ComboCia->setFocus();
    return rs.rows.size();
}

void TFormGenRecibo::Genera()
{
    if (!m_abierta)
        return;
    GeneraRecibos g(DApp->Base());
    g.hoy = Hoy;
    // Outlives the job: its progress box closes with it, also when the run is refused.
    bool parar = false;
    std::optional<TrabajoEnCurso> enCurso(std::in_place, this);
    TFormMed *med = IniciaProgreso(this, windowTitle(), Grid->rowCount());
    med->Mensaje(QStringLiteral("Generando Recibos ..."));
    QPointer<TFormMed> vivo = med;
    // Closing the progress box stops the run between two policies.
    connect(med, &QDialog::rejected, this, [&parar] { parar = true; });
    // Answering false stops the run. Events are processed here so that the box repaints and its
    // closing is noticed while the run holds this thread. If the box has been destroyed, vivo is
    // null, which also stops the run.
    g.avance = [&](int, int) {
        if (vivo)
            vivo->Avanza();
        QCoreApplication::processEvents();
        return !parar && vivo;
    };
    // The run receives the codes shown in the grid, so a policy marked after the list was filled
    // is not among them.
    QVector<int> listadas;
    for (int i = 0; i < Grid->rowCount(); ++i)
        listadas.push_back(Grid->item(i, 0)->text().toInt());
    const GeneraRecibos::Resultado res = g.Ejecuta(ComboCia->currentData().toInt(), listadas);
    // Closing the box may set parar through the rejected signal; the run has already ended, so
    // that no longer matters.
    if (vivo)
        vivo->close();
    // Ended here rather than at the end of the method, so that it does not last while a message
    // waits for the user.
    enCurso.reset();
    // A run stopped by the user also comes this way if marked policies remain; those it did not
    // reach appear without a reason.
    if (Selecciona() > 0) {
        // The reason of each policy left follows the message, so that it can be put right.
        QString texto =
            QStringLiteral("Algunos recibos no han sido generados, vuelva a intentarlo de nuevo.");
        for (const auto &f : res.fallos)
            texto += QStringLiteral("\nPóliza %1: %2").arg(f.poliza).arg(f.motivo);
        ui::error(texto, this);
    } else {
        // Another workstation generating at the same time took some of them.
        QString texto = QStringLiteral("Recibos generados.");
        if (res.ajenos > 0)
            texto += QStringLiteral("\nGenerados en este puesto: %1. Los demás los generó otro "
                                    "usuario.")
                         .arg(res.generados);
        ui::info(texto, this);
        m_abierta = false;
    }
}

void VentanaGenRecibo()
{
    // Without a host there is nowhere to place the window, so the call does nothing.
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(FormGenRecibo, [] { return new TFormGenRecibo; });
}

namespace {
RegistroAccion regAccion("ActionGenerar", [](TAnfitrion &) { VentanaGenRecibo(); });
} // namespace
