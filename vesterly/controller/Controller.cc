/*
 * Keeps a list of Modeler pointers and finds them by class name; deleted entries stay as null,
 * which the search skips.
 */
#include "controller/Controller.h"

#include "base/strings/utf_string_conversions.h"
#include "model/Modeler.h"

void Controller::AddModeler(Modeler* modeler) {
  // Owned from here on: a pointer added twice would be deleted twice.
  modelers_.push_back(modeler);
}

void Controller::DeleteModelers() {
  for (Modeler*& modeler : modelers_) {
    delete modeler;
    modeler = nullptr;
  }
}

Modeler* Controller::FindModeler(const base::string16& className) {
  for (Modeler* modeler : modelers_) {
    if (modeler && base::ASCIIToUTF16(modeler->GetClassName()) == className)
      return modeler;
  }
  return nullptr;
}
