#pragma once
// Enter in a bound field opens its helper, as the data windows do: the date picker on a date
// field (the date chosen is stored) or the calculator on an amount field. The key is consumed.

namespace ui {
class DBEdit;
}

void FechaConIntro(ui::DBEdit *campo);
void CalculadoraConIntro(ui::DBEdit *campo);
