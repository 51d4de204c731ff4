// The units the player may read figures in besides the SI ones the car
// keeps: pounds, horsepower, pound-feet, psi and bar. Display only; every
// screen that shows such a figure converts it here, so that the same value
// reads the same everywhere.
#pragma once

// Exact definitions: the international pound is 0.45359237 kg; mechanical
// horsepower is 550 foot-pounds-force per second (745.69987 W); a
// pound-force foot is 1.3558179 N m; a psi is 6.8947573 kPa (0.1450377
// psi per kPa); a bar is 100 kPa.
constexpr float KilogramsPerPound = 0.45359237f;
constexpr float WattsPerHorsepower = 745.69987f;
constexpr float NewtonMetresPerPoundFoot = 1.3558179f;
constexpr float PsiPerKilopascal = 0.1450377f;
constexpr float KilopascalsPerBar = 100.0f;

constexpr float PoundsOfKilograms(float kilograms) { return kilograms / KilogramsPerPound; }
constexpr float HorsepowerOfWatts(float watts) { return watts / WattsPerHorsepower; }
constexpr float PoundFeetOfNewtonMetres(float newtonMetres) { return newtonMetres / NewtonMetresPerPoundFoot; }
// W/kg as horsepower per metric tonne (1000 kg).
constexpr float HorsepowerPerTonneOfWattsPerKilogram(float wattsPerKilogram)
{
    return HorsepowerOfWatts(wattsPerKilogram * 1000.0f);
}
constexpr float PsiOfKilopascals(float kilopascals) { return kilopascals * PsiPerKilopascal; }
constexpr float BarOfKilopascals(float kilopascals) { return kilopascals / KilopascalsPerBar; }
