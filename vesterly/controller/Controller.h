#ifndef VESTERLY_CONTROLLER_CONTROLLER_H_
#define VESTERLY_CONTROLLER_CONTROLLER_H_

#include <vector>

#include "base/strings/string16.h"

class Modeler;

// Root of every controller: Init/Uninit hooks and a registry of readers.
class Controller {
 public:
  Controller() = default;
  virtual ~Controller() = default;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // Result 0 on success; DiskController reports 1 after a failed enumeration.
  virtual int Init() { return 0; }
  virtual void AddModeler(Modeler* modeler);
  // Deletes every reader of the list; the list keeps its length.
  virtual void DeleteModelers();
  // First reader whose class name equals |className| exactly, or null.
  virtual Modeler* FindModeler(const base::string16& className);
  virtual void Uninit() {}

 protected:
  std::vector<Modeler*> modelers_;
};

#endif  // VESTERLY_CONTROLLER_CONTROLLER_H_
