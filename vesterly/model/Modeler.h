#ifndef VESTERLY_MODEL_MODELER_H_
#define VESTERLY_MODEL_MODELER_H_

// Root of the readers ("modelers") that turn a volume into found files.
// Readers are deleted through this interface.
class Modeler {
 public:
  Modeler() = default;
  Modeler(const Modeler&) = delete;
  Modeler& operator=(const Modeler&) = delete;
  virtual ~Modeler() = default;

  virtual const char* GetClassName() const { return "ModelerBase"; }
};

#endif  // VESTERLY_MODEL_MODELER_H_
