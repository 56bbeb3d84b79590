/*
 * Rethrows the caught exception to dispatch on its type, and always leaves by a throw.
 */
#include "logger/ChainedFailure.h"

#include "foundation/CExceptions.h"

void ThrowOnAsChain(std::exception_ptr caught, const TFailureRecord& record) {
    try {
        std::rethrow_exception(caught);
    } catch (CExceptions& chain) {
        chain.AddException(record.message, record.className, record.file, record.line, 0);
        // Rethrows the same chain object, so its earlier records stay ahead of this one.
        throw;
    } catch (const std::exception& e) {
        throw CExceptions(record.message + " " + e.what(), record.className, record.file, record.line, 0);
    } catch (...) {
        throw CExceptions(record.unknownMessage, record.className, record.file, record.line, 0);
    }
}
