/*
 * Rethrows the stored failure to sort it by type: a chain gives its first cause's message, a
 * library exception its what(), anything else an empty text.
 */
#include "params/CaughtMessage.h"

#include "foundation/CExceptions.h"

std::string CaughtMessage(std::exception_ptr caught) {
    try {
        std::rethrow_exception(caught);
    } catch (const CExceptions& chain) {
        return chain.empty() ? std::string() : chain.getFirst().getMessage();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return {};
}
