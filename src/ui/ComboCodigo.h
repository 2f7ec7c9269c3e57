#pragma once
// A drop-down of one master table listed by name that holds a code of its own (bound to no
// record): Enter with the list closed opens the table's pick list on the current code,
// Ctrl+Enter opens the chosen record (or a new one when none is chosen), Escape clears it.

#include <QComboBox>
#include <functional>

class TComboCodigo : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboCodigo(QWidget *parent = nullptr);
    TComboCodigo(const QString &tabla, const QString &campoNombre,
                 std::function<int(int)> selecciona, QWidget *parent = nullptr);

    // Lists the table again by name (the first entry empty, code 0), keeping the code.
    void Configura(const QString &tabla, const QString &campoNombre,
                   std::function<int(int)> selecciona);
    // Lists only the rows that meet a condition of the program ("Estado='A' Or Estado='M'").
    void Restringe(const QString &condicion);
    int Codigo() const; // 0 when none
    void PonCodigo(int codigo);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void carga();

    QString m_tabla, m_campoNombre, m_condicion;
    std::function<int(int)> m_selecciona;
};
