#ifndef VESTERLY_MODEL_FILESYSTEMMODELERFACTORY_H_
#define VESTERLY_MODEL_FILESYSTEMMODELERFACTORY_H_

class AbstractFileSystemModeler;
class PartitionerInfo;

// A reader for |volume|, opened; null when the volume cannot be opened, its
// type has no reader or the reader's open fails. With no volume: a reader
// without volume, for Extract only. The caller deletes the reader.
AbstractFileSystemModeler* CreateFileSystemModeler(PartitionerInfo* volume);

// Mode 1: the deep-scan reader; any other mode: CreateFileSystemModeler.
AbstractFileSystemModeler* CreateModeler(int mode, PartitionerInfo* volume);

#endif  // VESTERLY_MODEL_FILESYSTEMMODELERFACTORY_H_
