// The DOS error numbers and the run-time error numbers the programs report, by name: every
// layer gives and compares them by these names, from the host's file layer to the dialogues.
#pragma once

// DOS's own: what a file, directory or search call gives back.
enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
};

// The run-time library's, for input and output on files and for reading numbers.
enum IoError : int {
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kInvalidNumericFormat = 106,
};

// The critical errors of a device: a drive or the printer.
enum DeviceError : int {
  kDriveNotReady = 152,
  kPrinterOutOfPaper = 159,
  kDeviceWriteFault = 160,
};
