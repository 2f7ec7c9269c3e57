#pragma once
// The modal pickers of the master tables: a code in (the row to show first), the chosen
// code out, 0 when nothing was chosen. The Nombre forms fill a code text and a name text
// and answer whether a row was chosen; the Filtro forms list only the rows of an engine
// filter ("Estado='A'", "Compania=12", "Tipo = 'A'").

#include "FormLis.h"

namespace ui {
class DBEdit;
}

#include <QString>

int SeleccionaSubAgente(int codigo);
bool SeleccionaSubAgenteNombre(QString &codigo, QString &nombre);
int SeleccionaSubAgenteFiltro(int codigo, const QString &filtro);

int SeleccionaCliente(int codigo);
bool SeleccionaClienteNombre(QString &codigo, QString &nombre);

int SeleccionaCompania(int codigo);
bool SeleccionaCompaniaNombre(QString &codigo, QString &nombre);

int SeleccionaProveedor(int codigo);
bool SeleccionaProveedorNombre(QString &codigo, QString &nombre);

int SeleccionaPerito(int codigo);
int SeleccionaTaller(int codigo);

int SeleccionaProducto(int codigo);
int SeleccionaProductoFiltro(int codigo, const QString &filtro);
bool SeleccionaProductoNombre(QString &codigo, QString &nombre);

int SeleccionaInspector(int codigo);
bool SeleccionaInspectorNombre(QString &codigo, QString &nombre);

int SeleccionaPoblacion(int codigo);
bool SeleccionaPoblacionNombre(QString &codigo, QString &nombre);

int SeleccionaMotivo(int codigo);

int SeleccionaClaRiesgo(int codigo);
int SeleccionaClaRiesgoFiltro(int codigo, const QString &filtro);
int SeleccionaUsoRiesgo(int codigo);
int SeleccionaUsoRiesgoFiltro(int codigo, const QString &filtro);

int SeleccionaProvincia(int codigo);
bool SeleccionaProvinciaNombre(QString &codigo, QString &nombre);

// Lines of business: the key is a text of digits; the result is that text as a number.
int SeleccionaGrupo(int codigo);
bool SeleccionaGrupoNombre(QString &codigo, QString &nombre);

bool SeleccionaProfesionNombre(QString &codigo, QString &nombre);

int SeleccionaEntrega(int codigo);
int SeleccionaAnticipo(int codigo);

// The sub-accounts of the working year: the chosen account, empty when none.
void SeleccionaSubCuenta(const QString &cuenta, QString &elegida);
// Enter in a sub-account edit opens that list on what was typed and stores the chosen
// account in the edit's field; the key goes no further.
void SubCuentaConEnter(ui::DBEdit *edit);

// The declaration of each picker (windows and tests read them).
namespace lis {
const DeclaracionLis &SubAgente();
const DeclaracionLis &Cliente();
const DeclaracionLis &Compania();
const DeclaracionLis &Proveedor();
const DeclaracionLis &Perito();
const DeclaracionLis &Taller();
const DeclaracionLis &Producto();
const DeclaracionLis &Inspector();
const DeclaracionLis &Poblacion();
const DeclaracionLis &Motivo();
const DeclaracionLis &ClaRiesgo();
const DeclaracionLis &UsoRiesgo();
const DeclaracionLis &Provincia();
const DeclaracionLis &Grupo();
const DeclaracionLis &Profesion();
const DeclaracionLis &Entrega();
const DeclaracionLis &Anticipo();
const DeclaracionLis &SubCuenta();
} // namespace lis
