// Errors of the byte-code interpreter: the interpreter's own error report VM_Fatal, the script
// exception that runtime errors raise (KZVXLException), the text-collecting console and the try
// records that let byte code catch exceptions.
//
// A runtime error raised inside an instruction unwinds as a C++ exception. Each run loop catches
// it: when a frame of that run holds a try record the run resumes at the record's catch (or
// finally) offset with the exception value pushed; otherwise the run's frames are popped, its
// stack block and locals returned, and the exception passes to the enclosing run or the caller.
#pragma once
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include <cstdint>

struct VMExec;

// A script exception in flight; owns one reference to the thrown value.
class KZVXLException {
public:
    explicit KZVXLException(const RValue& v) : value(v) {}
    RValue value;
};

// The interpreter error flag: set by every VM_Fatal.
extern bool g_VMErrorFlag;
// Set while a debugger watch expression runs: VM_Fatal then quietly ends that run.
extern bool g_VMWatchEvaluation;
// Name of the script code an error is raised in, for the exception's "script" member.
const char* VM_CurrentCodeName();

// The interpreter's error report for errors of instructions. Raises KZVXLException (through
// VM_RaiseError) and does not return, except during a watch evaluation, where it ends that run and
// returns the code size.
int VM_Fatal(VMExec* run, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Builds the exception struct for message and throws it. Also the error handler the runtime error
// report (VM_Error) uses while byte code runs; see VM_InstallErrorRaise.
[[noreturn]] void VM_RaiseError(const char* message);
// Makes VM_Error raise script exceptions (returns the previous handler).
VMErrorHandler VM_InstallErrorRaise();
// Throws a catchable "ReferenceError" with the message.
[[noreturn]] void VM_ThrowReferenceError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// out becomes a struct of class "KZVXLException" with the members message, longMessage, script,
// line and stacktrace (count texts; each text is freed with the memory manager and its entry
// cleared once copied).
void VM_MakeExceptionStruct(RValue* out, const char* message, const char* longMessage, const char* script,
                            int32_t line, char** stackTexts, int32_t count);

// Try records of the running frame (pushed by the try hook, popped when the block ends).
void VM_PushTry(VMExec* run, uint8_t* sp, int32_t catchOffset, int32_t finallyOffset);
void VM_PopTry(VMExec* run);
// True when some frame of some run holds a try record.
bool VM_HasScriptHandler();
// Called by a run loop that caught an exception: resumes at the innermost try record of this run
// (returns the new stack pointer, the value pushed) or pops every frame of the run and returns null
// (the exception must pass on).
uint8_t* VM_ThrowValue(VMExec* run, const RValue& value);

// A console that collects its output into one growing text.
class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    bool Test() override { return true; }
    char* Output(const char* format, ...) override KZ_PRINTF_METHOD;
    const char* Text() const { return text; }
    int32_t Capacity() const { return capacity; }

private:
    int32_t capacity;
    char* text;
};
