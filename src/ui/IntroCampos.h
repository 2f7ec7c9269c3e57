#pragma once
// Enter in a bound field opens its helper, as the data windows do: the date picker on a date
// field (the date chosen is stored) or the calculator on an amount field. The key is consumed.

namespace db {
class Field;
}
namespace ui {
class DBEdit;
}

void FechaConIntro(ui::DBEdit *campo);
void CalculadoraConIntro(ui::DBEdit *campo);

// A NIF typed into a bound edit is kept in capitals and an eight-digit one gets its control
// letter, once the edit has written it; a wrong letter is kept (it may be the document as
// issued) but told, once what the user was doing (leaving the edit, a save) is done.
void NifConLetra(ui::DBEdit *campo);
// The NIF of a field in capitals, an eight-digit one with its control letter.
void PonLetraNif(db::Field &nif);
