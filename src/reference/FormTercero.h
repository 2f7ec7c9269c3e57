#pragma once
// What the party record windows of providers, inspectors, loss adjusters and workshops
// share: their header (tax id, number, name, dates, telephones, address, picture), the
// display name composed on the save with its checks, and an optional tab listing the
// records linked to the party (insurers, sub-agents) with their "Abrir".

#include "platform/ui/DatasetModel.h"
#include "ui/FormRegistro.h"

#include <functional>

namespace ui {
class DBComboBox;
class DBDateEdit;
} // namespace ui
class QGridLayout;

// The texts and fields that set one party window apart, beside the pattern's.
struct ParametrosTercero
{
    QString rotuloCodigo; // "Nº proveedor"
    // The display name is composed from Apellidos and Nombre into the pattern's name field;
    // false: a single name field (the pattern's name field) is typed.
    bool conApellidos = true;
    QString rotuloNombre = QStringLiteral("Nombre");
    QString mensajeNombre = QStringLiteral("Falta indicar Nombre y/o Apellidos/Empresa.");
    QString rotuloFecha = QStringLiteral("Fecha de alta");
    QString campoCorreo = QStringLiteral("Email");
    QString campoImagen, tituloImagen; // "Logo", "Proveedores - Foto o Logotipo"
    CamposGeograficos geografia{QStringLiteral("Postal"), QStringLiteral("IDPais"),
                                QStringLiteral("Provincia"), QStringLiteral("Poblacion")};
};

// A tab listing the records linked to the party; "Abrir" opens the chosen one modally.
struct ListaEnlazada
{
    QString titulo; // "&1 Compañías"
    QString sql;    // the query, with :ID for the party's key
    QList<ui::GridColumn> columnas;
    QString campoCodigo;   // the key of the listed record
    QString accion, pista; // "ActionCompaniaAbrir", "Abrir compañía seleccionada"
    int area = 0;          // the listed entity's area: bit 0 to see and run "Abrir"
    QString ayudaGrid;     // "Haga doble clic o pulse 'Intro' para abrir ..."
    std::function<void(int codigo)> abre;
};

// The party record window; a party declares its parameters, its extra fields and rules.
class TFormTercero : public TFormRegistro
{
    Q_OBJECT
public:
    TFormTercero(const ParametrosRegistro &p, const ParametrosTercero &t,
                 QWidget *parent = nullptr);
    ~TFormTercero() override;

    ui::DBEdit *DBEditNombre = nullptr, *DBEditApellidos = nullptr;
    ui::DBDateEdit *DBDateEditFecha = nullptr;
    ui::DBComboBox *DBComboBoxEstado = nullptr;
    TComboBusqueda *FramePais = nullptr, *FrameProvincia = nullptr, *FramePoblacion = nullptr;
    // The linked records' tab, when the party declares one.
    std::unique_ptr<db::Query> qLista;
    db::DataSource *dsLista = nullptr;
    ui::DBGrid *DBGridLista = nullptr;
    QWidget *TabSheetLista = nullptr;
    ui::Action *ActionListaAbrir = nullptr;
    ui::DBEdit *nif() const { return EditNif; }
    ui::DBEdit *codigo() const { return EditCodigo; }

protected:
    void Construye() override;
    void ReglasEntidad() override;
    QList<QWidget *> PestanasDetalle() override;
    void RefrescaListas() override;
    void CierraListas() override;
    // The lookups show the record's values, and the tab on show gets its rows.
    void CargaFiltros() override;
    QWidget *PrimerControl() override;

    // The party's own fields after the common ones, from the grid's row fila on.
    virtual void CamposPropios(QGridLayout *g, int fila)
    {
        Q_UNUSED(g);
        Q_UNUSED(fila);
    }
    // The linked records' tab; none by default.
    virtual ListaEnlazada Lista() { return {}; }
    // The listed rows: opened when its tab shows, with ID the party's key.
    virtual void AbreLista();

private:
    void ConstruyeLista();
    ParametrosTercero m_t;
    ListaEnlazada m_lista;
};
