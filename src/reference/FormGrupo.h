#pragma once
// Lines of business: two-digit groups and four-digit branches, a branch mapped to the
// regulator's branch and carrying the guarantees a new product of the branch starts with.

#include "reference/FormMaestro.h"

#include <QHash>

class QComboBox;
class QLabel;
class TFrameDBLookupComboBox;

class TFormGrupo : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormGrupo(QWidget *parent = nullptr);
    ~TFormGrupo() override;

    std::unique_ptr<db::Table> Gar; // the branch's guarantees, cached until the save
    db::DataSource *dsGar = nullptr;
    TFrameDBLookupComboBox *FrameRamoDGS = nullptr;
    QLabel *LabelGarantias = nullptr;
    ui::DBGrid *DBGridGar = nullptr;
    QComboBox *ComboGarantia = nullptr; // the guarantee that Añadir and Cambiar write
    QWidget *PanelGarantias = nullptr;

    // Guarantee rows, as the grid's buttons do them: the branch goes into edit first.
    bool AnadeGarantia(int garantia);
    bool CambiaGarantia(int garantia);
    bool QuitaGarantia();

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void ComprobacionesCampos() override;
    void AntesDeEscribir() override;
    void DespuesDeGuardar() override;
    void DespuesDeEliminar(const QVariant &clave) override;
    void DatosCambiados() override;

private:
    bool editaRama();
    void cargaGarantias();
    QString m_codigoGar; // the code the guarantee rows were read for
    QHash<int, QString> m_garantias;
};

void VentanaGrupos();
int NuevoGrupo();
int AbreGrupo(int codigo);
