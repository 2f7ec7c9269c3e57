/*
 * Gets a batch number from the user in two ways: a pick list over the Correspo table, or a modal
 * dialog that creates a batch from a title or takes one from a drop-down. In the dialog, Modo()
 * switches between the two halves, ActualizaBoton() enables acceptance once the active half is
 * filled in, and Acepta() leaves the number in m_resultado, which is read after the dialog has
 * closed. Enter on the drop-down opens the pick list from inside the dialog. A result of 0 means
 * that nothing was chosen.
 */
#include "messaging/correspondence/FormIncCorrespondencia.h"

#include "core/DApp.h"
#include "messaging/correspondence/Correspondencia.h"
#include "platform/db/Database.h"
#include "platform/ui/ErrorReport.h"
#include "ui/FormLis.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lis {
const DeclaracionLis &Correspondencia()
{
    // The lambda runs at the first call only; later calls hand out the same object, so the
    // reference stays valid for callers.
    static const DeclaracionLis d = [] {
        DeclaracionLis d;
        d.nombre = QStringLiteral("FormLisCorrespondencia");
        d.titulo = QStringLiteral("Correspondencia");
        d.tabla = QStringLiteral("Correspo");
        d.campoNombre = QStringLiteral("Titulo");
        d.columnas = {{QStringLiteral("Codigo"), QString::fromUtf8("Nº Corresp.")},
                      {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                      {QStringLiteral("Titulo"), QString::fromUtf8("Título")},
                      {QStringLiteral("Sit"), QStringLiteral("Sit.")}};
        d.modos = {ModoLis{QString::fromUtf8("Nº Corresp.")},
                   ModoLis{QString::fromUtf8("Título"), QStringLiteral("Titulo")},
                   ModoLis{QStringLiteral("Fecha"), QStringLiteral("Fecha"), TipoModoLis::Fecha}};
        // The batch is found by number, then the list goes by title.
        d.modoInicial = 1;
        return d;
    }();
    return d;
}
} // namespace lis

int SeleccionaCorrespondencia(int lote)
{
    return SeleccionaCorrespondenciaFiltro(lote, QString());
}

int SeleccionaCorrespondenciaFiltro(int lote, const QString &filtro)
{
    // A lote of 0 or less goes as an invalid QVariant instead of a number, and an invalid answer
    // comes back as 0.
    const QVariant r =
        EjecutaLis(lis::Correspondencia(), lote > 0 ? QVariant(lote) : QVariant(), filtro);
    return r.isValid() ? r.toInt() : 0;
}

TFormIncCorrespondencia::TFormIncCorrespondencia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormIncCorrespondencia"));
    setWindowTitle(QStringLiteral("Incluir en correspondencia"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    RadioNueva = new QRadioButton(QStringLiteral("Nueva"));
    RadioIncluir = new QRadioButton(QStringLiteral("Incluir en"));
    EditTitulo = new QLineEdit;
    EditTitulo->setMaxLength(60);
    ComboLote = new QComboBox;
    ComboLote->setMinimumWidth(300);
    ComboLote->setMaxVisibleItems(24);
    ComboLote->installEventFilter(this);
    g->addWidget(RadioNueva, 0, 0);
    g->addWidget(EditTitulo, 0, 1);
    g->addWidget(RadioIncluir, 1, 0);
    g->addWidget(ComboLote, 1, 1);
    g->setColumnStretch(1, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BCorr = new QPushButton(QStringLiteral("Co&rr."));
    BCorr->setToolTip(QStringLiteral("Incluir en correspondencia"));
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    b->addWidget(BCorr);
    b->addWidget(BCerrar);
    v->addLayout(b);
    // One connection serves both buttons: they exclude each other under the same parent, so
    // picking RadioIncluir unchecks RadioNueva and fires this signal too.
    connect(RadioNueva, &QRadioButton::toggled, this, [this] { Modo(); });
    connect(EditTitulo, &QLineEdit::textChanged, this, [this] { ActualizaBoton(); });
    // activated comes only from the user's own choice; code that moves the index must call
    // ActualizaBoton() itself, as Modo() and eventFilter() do.
    connect(ComboLote, &QComboBox::activated, this, [this] { ActualizaBoton(); });
    connect(BCorr, &QPushButton::clicked, this, [this] { ui::guarded(this, [&] { Acepta(); }); });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
    RadioNueva->setChecked(true);
    Modo();
}

void TFormIncCorrespondencia::Modo()
{
    const bool nueva = RadioNueva->isChecked();
    EditTitulo->setEnabled(nueva);
    ComboLote->setEnabled(!nueva);
    if (nueva) {
        // Emptying the list drops the choice too, so coming back to RadioIncluir starts with no
        // batch selected.
        ComboLote->clear();
        EditTitulo->setFocus();
    } else {
        EditTitulo->clear();
        ui::guarded(this, [&] { CargaLotes(); });
        ComboLote->setFocus();
    }
    ActualizaBoton();
}

void TFormIncCorrespondencia::CargaLotes()
{
    // Read before clear(), which would lose it.
    const int actual = ComboLote->currentData().toInt();
    ComboLote->clear();
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT Codigo, Titulo FROM Correspo ORDER BY Titulo, Codigo"));
    for (const auto &f : rs.rows)
        ComboLote->addItem(f.value(1).toString(), f.value(0).toInt());
    // findData() gives -1 for a code no longer listed, which leaves nothing selected; without this
    // line the combo would stand on the first title by itself.
    ComboLote->setCurrentIndex(ComboLote->findData(actual));
}

void TFormIncCorrespondencia::ActualizaBoton()
{
    BCorr->setEnabled(RadioNueva->isChecked() ? !EditTitulo->text().trimmed().isEmpty()
                                              : ComboLote->currentIndex() >= 0);
}

void TFormIncCorrespondencia::Acepta()
{
    if (RadioNueva->isChecked()) {
        // Acepta() is public, so it checks again what the button's state already demands;
        // returning here keeps the dialog open.
        if (EditTitulo->text().trimmed().isEmpty())
            return;
        m_resultado = NuevaCorrespondencia(EditTitulo->text());
    } else {
        if (ComboLote->currentIndex() < 0)
            return;
        m_resultado = ComboLote->currentData().toInt();
    }
    accept();
}

bool TFormIncCorrespondencia::eventFilter(QObject *o, QEvent *e)
{
    // Returning true keeps the key from the dialog, where Enter could press a button and Escape
    // would close the window.
    if (o == ComboLote && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter picks among the pending batches only.
            ui::guarded(this, [&] {
                const int elegido = SeleccionaCorrespondenciaFiltro(
                    ComboLote->currentData().toInt(), QStringLiteral("Sit='P'"));
                if (elegido != 0) {
                    // A batch added since the last load would be missing from the drop-down, and
                    // findData() would then select nothing.
                    CargaLotes();
                    ComboLote->setCurrentIndex(ComboLote->findData(elegido));
                }
            });
            ActualizaBoton();
            return true;
        }
        if (k == Qt::Key_Escape) {
            ComboLote->setCurrentIndex(-1);
            ActualizaBoton();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

int SeleccionaIncCorrespondencia()
{
    // Closing without accepting leaves m_resultado at its initial 0, so it needs no case of its
    // own.
    TFormIncCorrespondencia d(QApplication::activeWindow());
    ui::EjecutaModal(d);
    return d.Resultado();
}
