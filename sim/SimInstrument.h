#pragma once
// One simulated first-series instrument (generations 3 to 6) on a SimBus: the register map of its
// firmware version from the device database with its power-up values, the banked registers behind
// the lookup-table and PID-set selectors, the live record assembled at each read, the access lock,
// the soft reset and the change of slave address, and the plant that makes the live values move.
//
// The plant is brought up to the clock's time at every request, so a stepped clock in a test and
// the real clock in tarvo-sim drive it alike. Answers run on the bus thread; the other members may
// be called from any thread.

#include "sim/InstrumentConfig.h"
#include "sim/ModbusRequest.h"
#include "sim/Plant.h"
#include "sim/SimDeviceDb.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class RegisterBank;
class SimBootloader;
class SimBus;
class SimClock;

class SimInstrument : public std::enable_shared_from_this<SimInstrument> {
public:
    // The analog pressure input's counts (155) over the sensor's scale 186 to 185.
    static constexpr double kAdcFullScale = 10000.0;

    // Loads the map and power-up values of the configured version. Throws std::invalid_argument when
    // the database lacks the version or it is not a first-series Modbus version (3 to 6).
    static std::shared_ptr<SimInstrument> create(const InstrumentConfig& config, SimDeviceDb& db,
                                                 std::shared_ptr<const SimClock> clock,
                                                 PlantSettings plant = {});
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // Takes the configured address on the bus, fills its registers with the power-up values and
    // answers from then on. Throws std::invalid_argument when the address is taken.
    void attach(SimBus& bus);

    // The answer to one request as the bus's request handler gives it: a reply pdu, or nothing to
    // let the register bank answer (reads, after the live values have been brought up to date).
    std::optional<std::vector<std::uint8_t>> handle(const ModbusRequest& request);

    std::uint8_t address() const;
    int generation() const { return generation_; }
    const InstrumentConfig& config() const { return config_; }
    // The map's register of an order id (slot 0 on generation 3).
    std::optional<SimRegister> registerOf(int orderId) const;
    bool isLocked() const;

    // What a banked register holds in the bank of one selector value, whichever bank is shown now:
    // a table register (55 to 57) in table `bank` (generation 3: slot `bank`), a flow PID value in
    // set `bank` of the table accessed now, a pressure PID value in set `bank`. Any other register
    // as it is. Empty when the map lacks the id.
    std::vector<std::uint16_t> bankedWords(int orderId, int bank) const;
    // What a register answers once LutAccess points at the selected table (LutSelect): a table
    // register in that table, a flow PID value in the set shown now within it, any other register as
    // it is, whichever table is accessed now. Generation 3: slot 0, where the selection copies its
    // table. Empty when the map lacks the id.
    std::vector<std::uint16_t> selectedTableWords(int orderId) const;
    // The PID set the controller uses: PidSelect's value (generations 4 to 6 show the set PidAccess
    // names, generation 3 the one in use). -1 when the map lacks PidSelect.
    int pidSetInUse() const;
    // Puts words into a table register's table (generation 3: slot), shown now or stored.
    void setTableWords(int orderId, int table, const std::vector<std::uint16_t>& words);
    // Puts the range, gas and unit into one lookup table (generations 4 to 6), shown now or stored.
    // Throws std::invalid_argument for generation 3 or a table outside 1 to LutCount.
    void setTableContents(const TableContents& contents);
    // Generation 3: puts a text into a per-table ("#") register of one slot (0 to 4), as tests prepare
    // the tables an instrument holds. Throws std::invalid_argument for another generation, another
    // slot, an id that is no per-table register, or before the instrument is attached.
    void setSlotValue(int slot, int orderId, const std::string& text);

    // Everything the instrument holds: every register (generation 3: of every slot), every stored
    // bank with the selector values shown, the access lock. Tests that run many cases against one
    // instrument put it back between them instead of building it again.
    class State;
    std::shared_ptr<const State> saveState() const;
    void restoreState(const State& state);

    // The plant's values at the clock's time.
    PlantOutputs plantOutputs();
    void setMeterFlow(double flow);
    // Bits that stay set in Alarm (36) and HardwareError (37) until changed or a soft reset.
    void forceAlarmBits(std::uint16_t alarm, std::uint16_t hardwareError);
    // The firmware update's loader when the configuration asks for one, else nullptr.
    std::shared_ptr<SimBootloader> bootloader() const { return bootloader_; }

private:
    // Registers that show one of several stored banks, chosen by a selector register.
    struct Banked {
        int selectorId = 0;
        std::vector<SimRegister> members;
        bool perTable = false; // one bank per PID set within each lookup table
        int current = 0;       // the selector value the registers show now
        std::vector<std::uint16_t> powerUp;
        std::map<int, std::vector<std::uint16_t>> saved;
    };

    SimInstrument(const InstrumentConfig& config, int generation, std::vector<SimRegister> registers,
                  std::map<int, std::string> startValues, std::shared_ptr<const SimClock> clock,
                  PlantSettings plant);

    void powerUp();
    // What an instrument keeps in its non-volatile memory over a soft reset: every register written
    // since power-up (the set-point, the access code and the reset itself aside) and every stored bank
    // of every banked group (generation 4 to 6 by selector value, generation 3 every slot by address).
    struct KeptTables {
        std::vector<std::map<int, std::vector<std::uint16_t>>> banks; // by group, as banked_
        std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> slotWords;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> writtenWords;
    };
    KeptTables keepTables() const;
    void restoreTables(const KeptTables& kept);
    // The loader has started new firmware: power-up values, and the new version word when given.
    void restartAfterUpdate(std::optional<std::uint16_t> versionWord);
    void refresh();
    PlantInputs readInputs() const;
    void publish();
    std::optional<std::vector<std::uint8_t>> write(const ModbusRequest& request);

    const SimRegister* find(int orderId) const;
    bool touches(const SimRegister& r, std::uint32_t first, std::uint32_t count) const;
    std::vector<std::uint16_t> words(const SimRegister& r) const;
    void setWords(const SimRegister& r, const std::vector<std::uint16_t>& values);
    double number(int orderId) const;
    // 184 and 155 from the plant's pressure and the active zero coefficient.
    void publishPressure(double pressure);
    void setNumber(int orderId, double value);
    std::vector<std::uint16_t> tableWords(int orderId, int table) const;
    int maxSelectorValue(const Banked& group) const;
    // bankedWords with the lock held.
    std::vector<std::uint16_t> bankedWordsLocked(int orderId, int bank) const;

    std::vector<std::uint16_t> capture(const Banked& group) const;
    void restore(const Banked& group, const std::vector<std::uint16_t>& contents);
    int bankKey(const Banked& group, int value) const;
    void select(Banked& group, int value);
    void selectTable(int table);
    // Generation 3: every per-table register of slot `from` copied over slot 0.
    void copySlotToWorkingTable(int from);

    const InstrumentConfig config_;
    const int generation_;
    const std::vector<SimRegister> registers_;
    std::map<int, std::size_t> index_; // order id -> register; one register per id
    std::set<std::uint16_t> written_;  // addresses written since power-up (kept over a soft reset)
    const std::map<int, std::string> startValues_;
    const std::shared_ptr<const SimClock> clock_;
    const std::shared_ptr<SimBootloader> bootloader_;

    // Guards everything below and the use of the bank; taken before the bus's own lock.
    mutable std::mutex mutex_;
    SimBus* bus_ = nullptr;
    RegisterBank* bank_ = nullptr;
    std::uint8_t address_;
    bool locked_ = false;
    Plant plant_;
    double lastTime_ = 0.0;
    double meterFlow_ = 0.0;
    std::vector<Banked> banked_; // generation 4 to 6: tables, PID sets, pressure PID sets
};

} // namespace sim
