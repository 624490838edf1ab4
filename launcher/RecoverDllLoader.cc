/*
 * Supplies the empty string that the loader's base class leaves open.
 */
#include "launcher/RecoverDllLoader.h"

base::string16 RecoverDllLoader::GetEmptyString() {
  return base::string16();
}
