// The stand-in host of one block: owns the block's per-block structure and its
// root, implements the host services behind it, holds the bus objects the
// model author defined, records what the block asked of it, owns the port
// signals of a simulation and the block's host runtime (MATLAB session and
// memory, see host_runtime.h).
//
// It is as strict as a real host: a port, DWork or sample-time index outside
// the declared counts, a generic service call with an unknown code, a wrong
// index, a null argument or (129, 197) without a model context, a data-type
// query for a type it does not know, a callback out of order and a DWork
// width left dynamic after mdlSetWorkWidths are host errors. Each is recorded
// in hostErrors; unless abortOnHostError is cleared, the host then prints it
// and aborts, so that no test or run passes over one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/block_callbacks_interface.h"
#include "platform/host/host_runtime.h"
#include "platform/host/step_inputs.h"
#include "platform/matlab_session.h"
#include "platform/simstruct.h"

namespace kp {

// A bus object: element e (one scalar double) lies at offsets[e] within a bus
// signal of `size` bytes.
struct BusLayout {
  std::string name;
  std::vector<int32_t> offsets;
  int32_t size = 0;
  // Elements without gaps: offsets 0, 8, 16, ...
  static BusLayout packed(const std::string& name, int32_t elementCount);
};

// What the host answers and offers; set before apply().
struct HostScript {
  int32_t simulationMode = 0;  // 0 normal, 1 sizes query, 2 code generation, 3 external
  int32_t codeGenerationMode = 0;
  int32_t dialogParamCount = 0;
  bool refuseInputPorts = false;
  bool refuseOutputPorts = false;
  bool refuseDWork = false;
  bool genericServicePresent = true;
  bool dworkRegistrationPresent = true;
  bool dataTypeIdPresent = true;
  bool dataTypeAccessPresent = true;
  bool topLevelKeepsDWork = false;
  bool failAllocation = false;            // every allocation of the block's runtime fails
  bool modelContextPresent = true;        // false in the command-line sizes query
  std::vector<std::string> refusedBuses;  // registration answers -10
  int32_t doubleSize = 8;                 // size the host reports for "double"
  std::string modelName = "kelvara_model";
  std::string sfunctionName = "KelvaraInverter_SFunction1";
};

struct ServiceCall {
  int32_t code;
  int32_t index;
};

struct DataTypeQuery {
  enum class Kind { Identifier, ElementOffset, TypeSize } kind;
  std::string text;  // the name asked for, or the block path passed
  int32_t typeId;
  int32_t element;
};

class BlockHost {
 public:
  static constexpr int32_t kFirstBusTypeId = 16;

  BlockHost();
  ~BlockHost();
  BlockHost(const BlockHost&) = delete;
  BlockHost& operator=(const BlockHost&) = delete;

  HostScript script;
  MatlabSession matlab;

  // Host errors in the order they occurred (see above), since apply().
  std::vector<std::string> hostErrors;
  // The host errors of the mdlTerminate with which the last apply() ended the
  // simulation then under way (empty when it ended none).
  std::vector<std::string> endingHostErrors;
  bool abortOnHostError = true;
  void recordHostError(const std::string& message);

  // Replaces the bus object of the same name, or adds one.
  void defineBus(const BusLayout& layout);
  // The callbacks that drive this host's block (null: none known); the host
  // ends a simulation through them when it starts a new one. Callbacks drive
  // one host at a time; when they are destroyed the host forgets them, and
  // when the host is destroyed they drive none.
  void drivenBy(BlockCallbacks* callbacks);
  // A fresh per-block structure with the script's host values and services,
  // for a new simulation. One still under way (a callback delivered and no
  // mdlTerminate yet) is ended first, as the host ends every simulation: the
  // driver delivers mdlTerminate, so the block frees what it holds. The host
  // errors of that mdlTerminate are kept in endingHostErrors; hostErrors
  // starts empty.
  void apply();

  SimStruct* block() { return &block_; }
  const HostRuntime* runtime() const { return runtime_.table(); }
  SimStruct* root() { return &root_; }
  const std::string& blockPath() const { return blockPath_; }

  // Id of a registered bus type, or -10.
  int32_t registeredBusType(const std::string& name) const;
  const BusLayout* busOfType(int32_t typeId) const;

  // What the block asked of the host.
  std::vector<ServiceCall> serviceCalls;
  std::vector<DataTypeQuery> dataTypeQueries;
  std::string versionTag;
  int32_t workWidthsSetting = -1;  // the boolean of service 197, -1 before the call

  // Gives every declared port a signal: a bus port its bus bytes, a double
  // port its doubles, each output its doubles (0.0). False with a message when
  // a port's declaration has no signal layout.
  bool allocateSignals(std::string& error);
  // Writes one element of a bus input's signal; ignored unless the element's
  // double lies inside both the bus object and the port's signal.
  void setBusElement(int32_t port, int32_t element, double value);
  // Writes the inputs of one step into the signals, each bus element as
  // setBusElement does; a double input gets its values only while it is the
  // double port of the block's width with a signal that holds them (a port
  // the host retyped keeps its signal unchanged).
  void loadInputs(const StepInputs& inputs);
  double* inputDoubles(int32_t port);
  double output(int32_t port) const;
  StepOutputs outputs() const;

  // Host services, reached through the per-block structure.
  int32_t serveGeneric(int32_t code, int32_t index, void* argument);
  int32_t acceptCount(int32_t which, int32_t count);
  int32_t answerTypeId(const char* name);
  int32_t answerElementOffset(const char* path, int32_t busTypeId, int32_t element,
                              int32_t attribute);
  int32_t answerTypeSize(const char* path, int32_t typeId, int32_t attribute);

 private:
  friend class BlockCallbacks;  // forgets itself as driver_ when destroyed

  unsigned char* busElementSlot(int32_t port, int32_t element);
  void loadBus(int32_t port, const double* values, int32_t count);

  bool knownType(int32_t typeId) const;

  BlockRuntime runtime_{&matlab};
  BlockCallbacks* driver_ = nullptr;
  std::vector<BusLayout> buses_;
  std::vector<bool> registered_;
  std::string modelName_;
  std::string blockPath_;
  std::string sfunctionName_;
  SimStruct root_;
  SimStruct block_;
  std::vector<std::vector<double>> inputStorage_;
  std::vector<std::vector<double>> outputStorage_;
};

}  // namespace kp
