/*
 * Simulates one Modbus RTU instrument of devices 3 to 6 on a SimBus. The registers come from the
 * device database and are filled with power-up values, and a plant model turns register inputs
 * into live readings. For each request the bus thread calls handle(): refresh() advances the plant
 * to the clock's time and publish() writes its outputs back. Reads are then left to the register
 * bank, while write() checks each write and reacts to selector, password, address and reset
 * writes. Banked groups swap contents in and out of one set of addresses, and generation 3 keeps
 * its tables in slots instead.
 */
#include "sim/SimInstrument.h"

#include "comm/enumOrderID.h"
#include "sim/ModbusSlave.h"
#include "sim/RegisterBank.h"
#include "sim/SimBootloader.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/ValueEncoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sim {
namespace {

// Standard Modbus exception codes for refusals: 2 for a range outside the bank, 3 for a bad count
// or value.
constexpr std::uint8_t kIllegalDataAddress = 2;
constexpr std::uint8_t kIllegalDataValue = 3;
// The first series refuses protected writes with this code until the access code is written.
constexpr std::uint8_t kLocked = 128;

// Generation 3 keeps its lookup tables in five slots of 298 registers; a register of slot n lies
// 298·n above its slot-0 address. There is no sixth slot.
constexpr unsigned kGen3SlotSize = 298;
// On generation 3, LutSelect may name slots 0 to 4 only; every PID selector may name sets 0 to 4.
constexpr int kGen3Slots = 5;
constexpr int kPidSets = 5;

// These are the FunctionsSelected bits that powerUp() sets from the configuration; the other bits
// keep their power-up value.
constexpr std::uint16_t kControllerBit = 0x01;
constexpr std::uint16_t kPressureControllerBit = 0x20;
constexpr std::uint16_t kDisplayBit = 0x40;
constexpr std::uint16_t kProfibusBit = 0x10;

// Cast types given to the encoder when a value must be written as a float or as a 32-bit unsigned
// regardless of the register's own type.
constexpr int kFloat = 1;
constexpr int kUInt32 = 4;

// PID registers are those whose key name starts with "##"; rfind at position 0 tests for the
// prefix only.
bool isPidName(const std::string& name) {
    return name.rfind("##", 0) == 0;
}

// Table registers start with a single "#" and the "##" names are excluded, so no name is both.
bool isTableName(const std::string& name) {
    return name.rfind("#", 0) == 0 && !isPidName(name);
}

// Appends the word high byte first, as Modbus orders it.
void putWord(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(std::uint8_t(w >> 8));
    out.push_back(std::uint8_t(w & 0xFF));
}

} // namespace

// Throws invalid_argument for an unknown firmware, a device outside 3 to 6, or a device without
// registers. The result is owned by a shared_ptr because attach() relies on weak_from_this().
std::shared_ptr<SimInstrument> SimInstrument::create(const InstrumentConfig& config, SimDeviceDb& db,
                                                     std::shared_ptr<const SimClock> clock,
                                                     PlantSettings plant) {
    const auto device = db.deviceOf(config.version);
    if (!device)
        throw std::invalid_argument("firmware " + config.version + " is not in the device database");
    if (*device < 3 || *device > 6)
        throw std::invalid_argument("firmware " + config.version + " is not a Modbus RTU instrument");
    auto registers = db.registers(*device);
    if (registers.empty())
        throw std::invalid_argument("firmware " + config.version + " has no registers");
    return std::shared_ptr<SimInstrument>(new SimInstrument(
        config, *device, std::move(registers), db.startValues(config.version), std::move(clock), plant));
}

SimInstrument::SimInstrument(const InstrumentConfig& config, int generation,
                             std::vector<SimRegister> registers, std::map<int, std::string> startValues,
                             std::shared_ptr<const SimClock> clock, PlantSettings plant)
    : config_(config), generation_(generation), registers_(std::move(registers)),
      startValues_(std::move(startValues)), clock_(std::move(clock)),
      bootloader_(config.bootloader ? std::make_shared<SimBootloader>() : nullptr), address_(config.address),
      plant_(plant), meterFlow_(config.meterFlow) {
    // emplace does not overwrite, so a repeated order id keeps its first register.
    for (std::size_t i = 0; i < registers_.size(); ++i)
        index_.emplace(registers_[i].orderId, i);
    // A group is kept only when its selector register exists and at least one register belongs to
    // it.
    auto group = [this](int selector, bool perTable, auto member) {
        Banked b;
        b.selectorId = selector;
        b.perTable = perTable;
        for (const auto& r : registers_)
            if (member(r))
                b.members.push_back(r);
        if (find(selector) && !b.members.empty())
            banked_.push_back(std::move(b));
    };
    // Generation 3 banks only its PID sets behind PidSelect, since its tables live in slots. Later
    // generations bank tables behind LutAccess, PID sets behind PidAccess and the pressure gains
    // behind Press_PIDAccess.
    if (generation_ == 3) {
        group(PidSelect, false, [](const SimRegister& r) { return isPidName(r.keyName); });
    } else {
        // The table comes first: a table switch also switches the PID sets stored with it.
        group(LutAccess, false, [](const SimRegister& r) { return isTableName(r.keyName); });
        // perTable keys these banks by table·5 + set, so each table keeps its own five PID sets.
        group(PidAccess, true, [](const SimRegister& r) { return isPidName(r.keyName); });
        group(Press_PIDAccess, false,
              [](const SimRegister& r) { return r.orderId >= Press_Kp && r.orderId <= Press_N; });
    }
}

void SimInstrument::attach(SimBus& bus) {
    {
        std::lock_guard lock(mutex_);
        // Throws before anything has been changed when the address is already on the bus.
        if (bus.hasSlave(address_))
            throw std::invalid_argument("slave address " + std::to_string(address_) + " is taken");
        bus_ = &bus;
        bank_ = &bus.addSlave(address_);
        powerUp();
    }
    // When the device has a register with order id 86, its address is masked in the bus trace.
    if (auto code = registerOf(86))
        bus.setSecretRegister(code->address);
    // The handlers hold only a weak pointer, so the bus never keeps the instrument alive.
    std::weak_ptr<SimInstrument> self = weak_from_this();
    bus.setRequestHandler(
        address_,
        [self](const ModbusRequest& request, RegisterBank&) -> std::optional<std::vector<std::uint8_t>> {
            if (auto instrument = self.lock())
                return instrument->handle(request);
            return std::vector<std::uint8_t>{}; // gone: silent like a switched-off instrument
        });
    // After an update, the bootloader calls back into restartAfterUpdate().
    if (bootloader_)
        bootloader_->attach(bus, [self](std::optional<std::uint16_t> versionWord) {
            if (auto instrument = self.lock())
                instrument->restartAfterUpdate(versionWord);
        });
}

// Powers the instrument up again; when the bootloader passes a version word, that word is written
// into SoftwareVersion so that reads show it.
void SimInstrument::restartAfterUpdate(std::optional<std::uint16_t> versionWord) {
    std::lock_guard lock(mutex_);
    // Before attach() has set the bank there is nothing to restart.
    if (!bank_)
        return;
    powerUp();
    if (const SimRegister* version = find(SoftwareVersion); version && versionWord)
        setWords(*version, encodeNumber(*versionWord, version->castType, version->count));
}

std::uint8_t SimInstrument::address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

// Touches only the index and the registers, which are fixed after construction, so no lock is
// taken.
std::optional<SimRegister> SimInstrument::registerOf(int orderId) const {
    const SimRegister* r = find(orderId);
    return r ? std::optional<SimRegister>(*r) : std::nullopt;
}

bool SimInstrument::isLocked() const {
    std::lock_guard lock(mutex_);
    return locked_;
}

// Brings the plant up to the clock's time before reporting its outputs.
PlantOutputs SimInstrument::plantOutputs() {
    std::lock_guard lock(mutex_);
    refresh();
    return plant_.outputs();
}

void SimInstrument::setMeterFlow(double flow) {
    std::lock_guard lock(mutex_);
    refresh(); // the old value holds up to now
    meterFlow_ = flow;
}

// The forced bits are published straight away, so the next read sees them.
void SimInstrument::forceAlarmBits(std::uint16_t alarm, std::uint16_t hardwareError) {
    std::lock_guard lock(mutex_);
    refresh();
    plant_.forceBits(alarm, hardwareError);
    publish();
}

// Returning nullopt leaves reads and other functions to the register bank; only functions 6 and 16
// are answered here.
std::optional<std::vector<std::uint8_t>> SimInstrument::handle(const ModbusRequest& request) {
    std::lock_guard lock(mutex_);
    // Before attach(), every request gets an empty reply.
    if (!bank_)
        return std::vector<std::uint8_t>{};
    // Every request first advances the plant, so reads see values for the current time.
    refresh();
    if (request.function == 6 || request.function == 16)
        return write(request);
    return std::nullopt;
}

// ------------------------------------------------------------------------------------------------
// Power-up and the live values

void SimInstrument::powerUp() {
    // Forgets which addresses were written, then defines every register with its start value from
    // the database wherever one exists.
    written_.clear();
    for (const auto& r : registers_) {
        auto it = startValues_.find(r.orderId);
        const auto values =
            encodeText(it == startValues_.end() ? std::string_view() : it->second, r.castType, r.count);
        for (unsigned i = 0; i < r.count; ++i)
            bank_->define(std::uint16_t(r.address + i), values[i]);
        // Generation 3 copies each table register into all five slots. For example, a table
        // register at 1000 is also defined at 1298, 1596, 1894 and 2192.
        if (generation_ == 3 && isTableName(r.keyName))
            for (int slot = 1; slot < kGen3Slots; ++slot)
                for (unsigned i = 0; i < r.count; ++i)
                    bank_->define(std::uint16_t(r.address + slot * kGen3SlotSize + i), values[i]);
    }
    // The configuration then overrides the database for the address register, the serial number
    // and the function bits.
    setNumber(ModbusAddress, address_);
    if (const SimRegister* serial = find(SerialNumber))
        setWords(*serial, encodeNumber(config_.serial, kUInt32, serial->count));
    if (const SimRegister* functions = find(FunctionsSelected)) {
        // Only the four configured bits are replaced. For example, a start value of 0x83 with
        // controller and display configured becomes (0x83 & ~0x71) | 0x41 = 0xC3.
        auto bits = std::uint16_t(number(FunctionsSelected));
        bits &= std::uint16_t(~(kControllerBit | kPressureControllerBit | kDisplayBit | kProfibusBit));
        bits |= (config_.controller ? kControllerBit : 0) |
                (config_.pressureController ? kPressureControllerBit : 0) |
                (config_.display ? kDisplayBit : 0) | (config_.profibus ? kProfibusBit : 0);
        setWords(*functions, {bits});
    }
    // The access code is never kept where a read could return it.
    if (const SimRegister* password = find(Password))
        setWords(*password, std::vector<std::uint16_t>(password->count, 0));

    // Each group starts on the bank its selector shows. Those contents become the fallback for any
    // bank that has never been visited, and earlier saved banks are dropped.
    for (auto& group : banked_) {
        group.current = int(number(group.selectorId));
        group.powerUp = capture(group);
        group.saved.clear();
    }
    locked_ = config_.lock;
    plant_.reset();
    // The timing restarts here, so the first refresh advances only from this moment.
    lastTime_ = clock_->seconds();
    // The inputs are read only after every register is set, so the plant starts from the power-up
    // values.
    plant_.setInputs(readInputs());
    publish();
}

void SimInstrument::refresh() {
    const double now = clock_->seconds();
    // The registers hold what was in force since the last request, so they are the inputs for
    // the whole step.
    plant_.setInputs(readInputs());
    // Because lastTime_ follows each advance, a second call at the same clock time advances by
    // zero.
    plant_.advance(now - lastTime_);
    lastTime_ = now;
    publish();
}

// Decodes the plant inputs from the current register contents; registers the device lacks read as
// 0.
PlantInputs SimInstrument::readInputs() const {
    PlantInputs in;
    const auto functions = std::uint16_t(number(FunctionsSelected));
    in.controller = (functions & kControllerBit) != 0;
    in.pressureController = (functions & kPressureControllerBit) != 0;
    in.controlMode = int(number(ControlMode));
    in.setpoint = number(FlowSoll);
    in.pressureSetpoint = number(Press_Setpoint);
    // The pressure loop works with the set Press_PIDSelect names, whichever set 195 shows.
    if (in.pressureController) {
        const int set = int(number(Press_PIDSelect));
        const auto gain = [&](int id) {
            const SimRegister* r = find(id);
            // A device without the gain register gives a gain of 0.
            return r ? decodeNumber(bankedWordsLocked(id, set), r->castType) : 0.0;
        };
        in.pressureKp = gain(Press_Kp);
        in.pressureKi = gain(Press_Ki);
        in.pressureKd = gain(Press_Kd);
    }
    in.meterFlow = meterFlow_;
    // The flow range is that of the table the instrument works with, whichever one is accessed.
    // Generation 3 works with slot 0, where LutSelect copies the chosen table to.
    const int table =
        generation_ == 3 ? 0 : std::clamp(int(number(LutSelect)), 0, std::max(int(number(LutCount)), 0));
    if (const SimRegister* range = find(FlowRange))
        in.range = decodeNumber(tableWords(FlowRange, table), range->castType);
    return in;
}

// Writes the plant outputs into their registers, then builds the record with order id 503 from
// those registers.
void SimInstrument::publish() {
    const PlantOutputs& out = plant_.outputs();
    // Einheit Ticks/SCCM = 1 turns the flow into a whole number, in the register and in the record.
    const bool wholeFlow = number(EinheitTicksSCCM) == 1;
    std::vector<std::uint16_t> flow;
    if (const SimRegister* r = find(FlowIst)) {
        // Flow is encoded as a 32-bit unsigned or as a float, whatever the register's cast type
        // is, and the same words also go into the record.
        flow = encodeNumber(out.flow, wholeFlow ? kUInt32 : kFloat, r->count);
        setWords(*r, flow);
    }
    // setNumber skips any register the device lacks.
    setNumber(Temperatur, out.temperature);
    setNumber(Totalisator, out.totaliser);
    setNumber(AnalogInput, out.analogInput);
    setNumber(PwmSignal, out.valve);
    setNumber(Alarm, out.alarm);
    setNumber(HardwareError, out.hardwareError);
    setNumber(SensorTicks, out.sensorTicks);
    setNumber(SensorTicksFiltered, out.sensorTicksFiltered);
    setNumber(FlowWithoutFilter, out.flow);
    publishPressure(out.pressure);

    const SimRegister* record = find(503);
    if (!record)
        return;
    // Fields are concatenated at fixed widths: two words each for flow, temperature, totaliser,
    // set-point, analog input and valve, and one word each for alarm, hardware error and control
    // mode, 15 words in all. A missing or short field is padded with zeros and a longer one is
    // cut.
    std::vector<std::uint16_t> live;
    const auto append = [&](const std::vector<std::uint16_t>& w, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            live.push_back(i < w.size() ? w[i] : 0);
    };
    const auto field = [&](int id) {
        const SimRegister* r = find(id);
        return r ? words(*r) : std::vector<std::uint16_t>{};
    };
    append(flow, 2);
    append(field(Temperatur), 2);
    append(field(Totalisator), 2);
    append(field(FlowSoll), 2);
    append(field(AnalogInput), 2);
    append(field(PwmSignal), 2);
    append(field(Alarm), 1);
    append(field(HardwareError), 1);
    append(field(ControlMode), 1);
    // The record is then padded with zeros or cut to fit its own register count.
    live.resize(record->count, 0);
    setWords(*record, live);
}

void SimInstrument::publishPressure(double pressure) {
    // The analog input's raw counts follow the plant's pressure over the sensor's scale; the zero
    // coefficient of the active input (voltage when 101 reads 1, else current) shifts the measured
    // pressure by that many counts, so a zero-point shift shows in 184.
    const double low = number(Press_Scale_min);
    const double span = number(Press_Scale_max) - low;
    // Counts are written only when the register exists and the span is positive. For example, a
    // scale of 0 to 10 and a pressure of 2.5 give a quarter of kAdcFullScale, clamped to 0..65535.
    if (find(AdcAnalogIn) && span > 0) {
        const double counts = std::round((pressure - low) / span * kAdcFullScale);
        setNumber(AdcAnalogIn, std::clamp(counts, 0.0, 65535.0));
    }
    const double k0 = number(number(VoltageOutActive) == 1 ? AdcVoltage_k0 : AdcCurrent_k0);
    // When the span is zero or negative, the pressure is shown without the shift.
    setNumber(Pressure, span > 0 ? pressure + k0 * span / kAdcFullScale : pressure);
}

// ------------------------------------------------------------------------------------------------
// Writes

std::optional<std::vector<std::uint8_t>> SimInstrument::write(const ModbusRequest& r) {
    // Each refusal is an exception reply built for the request's function.
    const auto refuse = [&r](std::uint8_t code) { return ModbusSlave::exceptionPdu(r.function, code); };
    const bool single = r.function == 6;
    // A single write must carry one value. A multiple write must carry 1 to 123 values, matching
    // both the value list and the PDU length of 6 + 2 per register; for example, three registers
    // need a 12-byte PDU.
    if (single ? r.values.size() != 1
               : (r.count < 1 || r.count > 123 || r.values.size() != r.count ||
                  r.pdu.size() != 6u + 2 * r.count))
        return refuse(kIllegalDataValue);
    const std::uint32_t first = r.start;
    const auto count = std::uint32_t(r.values.size());
    // Every addressed register must be defined in the bank; otherwise the write is refused with an
    // illegal-address code.
    if (!bank_->read(r.start, count))
        return refuse(kIllegalDataAddress);

    const SimRegister* password = find(Password);
    // While locked, only a write that lies wholly inside the password register is let through, so
    // the access code can still be entered.
    const bool onlyPassword = password && first >= password->address &&
                              first + count <= std::uint32_t(password->address) + password->count;
    if (locked_ && !onlyPassword)
        return refuse(kLocked);

    // Gives the value written to a register from its offset within the write; it is valid only for
    // registers the write touches.
    const auto written = [&](const SimRegister& reg) { return int(r.values[reg.address - first]); };
    // Every value is checked before anything is stored, so a refused write leaves the bank
    // unchanged: tables may be 0..LutCount and PID sets 0..4.
    for (const auto& group : banked_) {
        const SimRegister* selector = find(group.selectorId);
        if (touches(*selector, first, count) &&
            (written(*selector) < 0 || written(*selector) > maxSelectorValue(group)))
            return refuse(kIllegalDataValue);
    }
    const SimRegister* lutSelect = generation_ == 3 ? find(LutSelect) : nullptr;
    if (lutSelect && touches(*lutSelect, first, count) &&
        (written(*lutSelect) < 0 || written(*lutSelect) >= kGen3Slots))
        return refuse(kIllegalDataValue);
    const SimRegister* addressRegister = find(ModbusAddress);
    std::optional<int> newAddress;
    if (addressRegister && touches(*addressRegister, first, count)) {
        // A broadcast would give every instrument on the line the same address: not carried out.
        if (r.slave == 0)
            return std::vector<std::uint8_t>{};
        newAddress = written(*addressRegister);
        // The new address must lie between 1 and 247 and be free on the bus; writing the current
        // address again is accepted.
        if (*newAddress < 1 || *newAddress > 247 ||
            (*newAddress != address_ && bus_ && bus_->hasSlave(std::uint8_t(*newAddress))))
            return refuse(kIllegalDataValue);
    }

    // Values are stored only at this point, and written_ records their addresses so that
    // keepTables() can carry them over a soft reset.
    bank_->write(r.start, r.values);
    for (std::uint16_t i = 0; i < r.count; ++i)
        written_.insert(std::uint16_t(r.start + i));

    // The write unlocks only when the words equal the configured access code encoded as a 32-bit
    // unsigned. In either case the register is cleared straight after, so a read never returns the
    // code.
    if (password && touches(*password, first, count)) {
        if (words(*password) == encodeNumber(config_.accessCode, kUInt32, password->count))
            locked_ = false;
        setWords(*password, std::vector<std::uint16_t>(password->count, 0));
    }
    // A touched selector swaps its group's bank; LutAccess goes through selectTable() so that the
    // per-table PID sets follow it.
    for (auto& group : banked_) {
        const SimRegister* selector = find(group.selectorId);
        if (!touches(*selector, first, count))
            continue;
        const int value = int(number(group.selectorId));
        if (group.selectorId == LutAccess)
            selectTable(value);
        else
            select(group, value);
    }
    // On generation 3, a LutSelect of 1 to 4 copies that slot into slot 0, while 0 leaves the
    // working table as it is.
    if (lutSelect && touches(*lutSelect, first, count) && number(LutSelect) >= 1)
        copySlotToWorkingTable(int(number(LutSelect)));
    // A write to the totaliser resets the plant's running total to that value, so the next publish
    // does not overwrite it.
    if (const SimRegister* total = find(Totalisator); total && touches(*total, first, count))
        plant_.setTotaliser(number(Totalisator));
    if (newAddress && *newAddress != address_ && bus_) {
        // The reply to this write still goes out from the old address; the bus sends it after
        // the handler returns.
        bus_->moveSlave(address_, std::uint8_t(*newAddress));
        address_ = std::uint8_t(*newAddress);
    }

    // For function 6 the reply echoes the request PDU; for function 16 it carries the function,
    // start and count.
    std::vector<std::uint8_t> reply;
    if (single) {
        reply = r.pdu;
    } else {
        reply.push_back(r.function);
        putWord(reply, r.start);
        putWord(reply, r.count);
    }
    const SimRegister* reset = find(Softreset);
    // A soft reset takes effect only when the value 1 is written.
    if (reset && touches(*reset, first, count) && number(Softreset) == 1) {
        // Answered first, then restarted: locked again, values as at power-up, but the tables stay.
        const KeptTables tables = keepTables();
        powerUp();
        restoreTables(tables);
        if (bootloader_)
            bootloader_->softResetAnswered();
    } else
        publish();
    return reply;
}

// ------------------------------------------------------------------------------------------------
// Saved states

class SimInstrument::State {
public:
    // A snapshot holding the words of every register (and on generation 3 of every slot), the
    // groups with their saved banks, the written addresses and the lock.
    std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> words;
    std::vector<Banked> banked;
    std::set<std::uint16_t> written;
    bool locked = false;
};

// An instrument that has not been attached yields an empty state.
std::shared_ptr<const SimInstrument::State> SimInstrument::saveState() const {
    std::lock_guard lock(mutex_);
    auto state = std::make_shared<State>();
    if (!bank_)
        return state;
    // Addresses that the bank does not define are skipped.
    const int slots = generation_ == 3 ? kGen3Slots : 1;
    for (const auto& r : registers_)
        for (int slot = 0; slot < slots; ++slot) {
            const auto address = std::uint16_t(r.address + slot * kGen3SlotSize);
            if (auto values = bank_->read(address, r.count))
                state->words.emplace_back(address, std::move(*values));
        }
    state->banked = banked_;
    state->written = written_;
    state->locked = locked_;
    return state;
}

// Writes the saved words back and replaces the groups, the written set and the lock. The plant is
// left alone, and nothing is published until the next refresh.
void SimInstrument::restoreState(const State& state) {
    std::lock_guard lock(mutex_);
    if (!bank_)
        return;
    for (const auto& [address, values] : state.words)
        bank_->write(address, values);
    banked_ = state.banked;
    written_ = state.written;
    locked_ = state.locked;
}

// ------------------------------------------------------------------------------------------------
// Banked registers

SimInstrument::KeptTables SimInstrument::keepTables() const {
    // Collects what survives a soft reset: the generation 3 slot contents, and each group's saved
    // banks with the shown bank captured under its current key. It also keeps every written word
    // except those of the set-point, password and reset registers.
    KeptTables kept;
    if (generation_ == 3) {
        for (const auto& r : registers_) {
            if (!isTableName(r.keyName))
                continue;
            for (int slot = 0; slot < kGen3Slots; ++slot) {
                const auto address = std::uint16_t(r.address + slot * kGen3SlotSize);
                if (auto values = bank_->read(address, r.count))
                    kept.slotWords.emplace_back(address, std::move(*values));
            }
        }
    }
    for (const Banked& group : banked_) {
        auto saved = group.saved;
        saved[bankKey(group, group.current)] = capture(group);
        kept.banks.push_back(std::move(saved));
    }
    // What the instrument only holds while it runs starts again: the set-point, the access code and
    // the reset request itself.
    std::set<std::uint16_t> live;
    for (int id : {int(FlowSoll), int(Password), int(Softreset)})
        if (const SimRegister* r = find(id))
            for (unsigned i = 0; i < r->count; ++i)
                live.insert(std::uint16_t(r->address + i));
    // Words are kept one address at a time, and an address no longer in the bank is skipped.
    for (std::uint16_t address : written_)
        if (!live.count(address))
            if (auto value = bank_->read(address, 1))
                kept.writtenWords.emplace_back(address, (*value)[0]);
    return kept;
}

// Runs after powerUp(). The slot words and written words go back first so that each selector reads
// its kept value, then each group loads the bank its selector shows.
void SimInstrument::restoreTables(const KeptTables& kept) {
    for (const auto& [address, values] : kept.slotWords)
        bank_->write(address, values);
    for (const auto& [address, value] : kept.writtenWords) {
        bank_->write(address, {value});
        written_.insert(address);
    }
    // The groups show the banks their (kept) selectors choose; the tables first, since the PID sets
    // are kept per table.
    for (std::size_t g = 0; g < banked_.size() && g < kept.banks.size(); ++g) {
        Banked& group = banked_[g];
        group.saved = kept.banks[g];
        group.current = int(number(group.selectorId));
        auto it = group.saved.find(bankKey(group, group.current));
        // A bank that was never saved falls back to the power-up contents that powerUp() has just
        // captured.
        restore(group, it == group.saved.end() ? group.powerUp : it->second);
    }
    // Publishing refills the live registers from the plant, which powerUp() reset.
    publish();
}

// LutAccess may name tables 0 to LutCount, for example 0..3 when LutCount is 3; every other
// selector may name 0 to 4.
int SimInstrument::maxSelectorValue(const Banked& group) const {
    if (group.selectorId == LutAccess)
        return int(number(LutCount)); // tables 0 to LutCount
    return kPidSets - 1;
}

// Concatenates the members' words in member order; restore() and the offset walks in the table and
// bank readers depend on that order.
std::vector<std::uint16_t> SimInstrument::capture(const Banked& group) const {
    std::vector<std::uint16_t> contents;
    for (const auto& r : group.members) {
        const auto w = words(r);
        contents.insert(contents.end(), w.begin(), w.end());
    }
    return contents;
}

// Splits the contents by each member's count, so the contents must hold at least the members'
// total number of words.
void SimInstrument::restore(const Banked& group, const std::vector<std::uint16_t>& contents) {
    std::size_t at = 0;
    for (const auto& r : group.members) {
        bank_->write(r.address, std::vector<std::uint16_t>(contents.begin() + long(at),
                                                           contents.begin() + long(at + r.count)));
        at += r.count;
    }
}

// A per-table key takes the table from the LutAccess group when that group comes first, or 0
// otherwise. For example, table 2 and set 3 give key 13.
int SimInstrument::bankKey(const Banked& group, int value) const {
    if (!group.perTable)
        return value;
    const int table = banked_.front().selectorId == LutAccess ? banked_.front().current : 0;
    return table * kPidSets + value;
}

// Saves the shown bank under its old key, then loads the new bank; a bank never visited shows the
// power-up contents.
void SimInstrument::select(Banked& group, int value) {
    if (value == group.current)
        return;
    group.saved[bankKey(group, group.current)] = capture(group);
    group.current = value;
    auto it = group.saved.find(bankKey(group, value));
    restore(group, it == group.saved.end() ? group.powerUp : it->second);
}

void SimInstrument::selectTable(int table) {
    // The front group here is LutAccess, because the constructor adds that group first and write()
    // calls this function only for that selector.
    Banked& tables = banked_.front();
    if (table == tables.current)
        return;
    // The PID sets shown now belong to the table being left.
    std::vector<Banked*> nested;
    for (auto& group : banked_)
        if (group.perTable) {
            // The groups save under the old table's key before the switch, because bankKey() reads
            // the table's current value.
            group.saved[bankKey(group, group.current)] = capture(group);
            nested.push_back(&group);
        }
    select(tables, table);
    // Now that the table's current value has changed, the same set numbers map to the new table's
    // keys, so each group loads that table's copy of the set it shows.
    for (Banked* group : nested) {
        auto it = group->saved.find(bankKey(*group, group->current));
        restore(*group, it == group->saved.end() ? group->powerUp : it->second);
    }
}

void SimInstrument::copySlotToWorkingTable(int from) {
    // Our model of generation 3's table switch: slot 0 is the table the instrument works with, so
    // its LookupIdent names the table in use; slots 1 to 4 keep the stored tables.
    for (const auto& r : registers_) {
        if (!isTableName(r.keyName))
            continue;
        // Each table register is copied from its slot address (its address + from·298) to its
        // slot-0 address; registers the bank lacks are skipped.
        if (auto values = bank_->read(std::uint16_t(r.address + from * kGen3SlotSize), r.count))
            bank_->write(r.address, *values);
    }
}

void SimInstrument::setSlotValue(int slot, int orderId, const std::string& text) {
    std::lock_guard lock(mutex_);
    const SimRegister* r = find(orderId);
    // Throws unless the device is generation 3, the slot is 0..4, and the order id names a table
    // register of an attached instrument.
    if (generation_ != 3 || slot < 0 || slot >= kGen3Slots || !r || !isTableName(r->keyName) || !bank_)
        throw std::invalid_argument("no per-table register " + std::to_string(orderId) + " in slot " +
                                    std::to_string(slot));
    bank_->write(std::uint16_t(r->address + slot * kGen3SlotSize), encodeText(text, r->castType, r->count));
}

// Reads a table without switching to it. Generation 3 reads the slot itself. Later generations
// give live words for the shown table, and otherwise the saved or power-up copy, found by walking
// the members to the register's offset.
std::vector<std::uint16_t> SimInstrument::tableWords(int orderId, int table) const {
    const SimRegister* r = find(orderId);
    if (!r)
        return {};
    if (generation_ == 3) {
        if (!isTableName(r->keyName))
            return words(*r);
        auto values = bank_->read(std::uint16_t(r->address + table * kGen3SlotSize), r->count);
        return values ? *values : std::vector<std::uint16_t>{};
    }
    const Banked* tables =
        banked_.empty() || banked_.front().selectorId != LutAccess ? nullptr : &banked_.front();
    if (!tables || table == tables->current || !isTableName(r->keyName))
        return words(*r);
    auto it = tables->saved.find(table);
    const auto& contents = it == tables->saved.end() ? tables->powerUp : it->second;
    std::size_t at = 0;
    for (const auto& member : tables->members) {
        if (member.orderId == orderId)
            return {contents.begin() + long(at), contents.begin() + long(at + member.count)};
        at += member.count;
    }
    return words(*r);
}

std::vector<std::uint16_t> SimInstrument::bankedWords(int orderId, int bank) const {
    std::lock_guard lock(mutex_);
    // readInputs() uses the unlocked form, because it already runs with mutex_ held.
    return bankedWordsLocked(orderId, bank);
}

// Generation 3 treats the bank as a slot. Otherwise the first group holding the register decides:
// the shown bank gives live words, other banks the saved or power-up copy. A register in no group
// gives its live words.
std::vector<std::uint16_t> SimInstrument::bankedWordsLocked(int orderId, int bank) const {
    const SimRegister* r = find(orderId);
    if (!r)
        return {};
    if (generation_ == 3)
        return tableWords(orderId, bank);
    for (const Banked& group : banked_) {
        std::size_t at = 0;
        for (const auto& member : group.members) {
            if (member.orderId != orderId) {
                at += member.count;
                continue;
            }
            if (bank == group.current)
                return words(*r);
            auto it = group.saved.find(bankKey(group, bank));
            const auto& contents = it == group.saved.end() ? group.powerUp : it->second;
            return {contents.begin() + long(at), contents.begin() + long(at + member.count)};
        }
    }
    return words(*r);
}

int SimInstrument::pidSetInUse() const {
    std::lock_guard lock(mutex_);
    // Gives -1 when the device has no PidSelect register.
    return find(PidSelect) ? int(number(PidSelect)) : -1;
}

// Reads the table that LutSelect names, which may differ from the one LutAccess shows. PID
// registers read the currently shown set from that table's copy, under key table·5 + set.
std::vector<std::uint16_t> SimInstrument::selectedTableWords(int orderId) const {
    std::lock_guard lock(mutex_);
    const SimRegister* r = find(orderId);
    if (!r)
        return {};
    if (generation_ == 3)
        return tableWords(orderId, 0);
    const int table = int(number(LutSelect));
    if (banked_.empty() || banked_.front().selectorId != LutAccess || table == banked_.front().current)
        return words(*r);
    if (isTableName(r->keyName))
        return tableWords(orderId, table);
    for (const Banked& group : banked_) {
        if (!group.perTable)
            continue;
        std::size_t at = 0;
        for (const auto& member : group.members) {
            if (member.orderId == orderId) {
                auto it = group.saved.find(table * kPidSets + group.current);
                const auto& contents = it == group.saved.end() ? group.powerUp : it->second;
                return {contents.begin() + long(at), contents.begin() + long(at + member.count)};
            }
            at += member.count;
        }
    }
    return words(*r);
}

void SimInstrument::setTableWords(int orderId, int table, const std::vector<std::uint16_t>& values) {
    std::lock_guard lock(mutex_);
    const SimRegister* r = find(orderId);
    // Values longer than the register are ignored, while shorter ones overwrite only its leading
    // words.
    if (!r || values.size() > r->count)
        return;
    if (generation_ == 3) {
        bank_->write(std::uint16_t(r->address + table * kGen3SlotSize), values);
        return;
    }
    if (banked_.empty() || banked_.front().selectorId != LutAccess)
        return;
    Banked& tables = banked_.front();
    if (table == tables.current) {
        bank_->write(r->address, values);
        return;
    }
    auto it = tables.saved.find(table);
    // A table that has not been saved yet is first seeded with the power-up contents, so the other
    // members keep their start values.
    if (it == tables.saved.end())
        it = tables.saved.emplace(table, tables.powerUp).first;
    std::size_t at = 0;
    for (const auto& member : tables.members) {
        if (member.orderId == orderId) {
            std::copy(values.begin(), values.end(), it->second.begin() + long(at));
            return;
        }
        at += member.count;
    }
}

void SimInstrument::setTableContents(const TableContents& contents) {
    if (generation_ == 3)
        throw std::invalid_argument("generation 3 keeps its tables in slots, not behind LutAccess");
    // Only tables 1 to LutCount are accepted. The lock is released after LutCount is read, because
    // setTableWords() takes it again.
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        count = int(std::lround(number(LutCount)));
    }
    if (contents.table < 1 || contents.table > count)
        throw std::invalid_argument("table " + std::to_string(contents.table) + " is not within 1 to " +
                                    std::to_string(count));
    if (const auto r = registerOf(FlowRange))
        setTableWords(FlowRange, contents.table, encodeNumber(contents.range, r->castType, r->count));
    if (const auto r = registerOf(GasMediumShort))
        setTableWords(GasMediumShort, contents.table, encodeText(contents.gas, r->castType, r->count));
    if (const auto r = registerOf(FlowEinheit))
        setTableWords(FlowEinheit, contents.table, encodeText(contents.unit, r->castType, r->count));
}

// ------------------------------------------------------------------------------------------------
// Registers by order id

const SimRegister* SimInstrument::find(int orderId) const {
    // The pointers point into registers_, which does not change after construction, so they stay
    // valid.
    auto it = index_.find(orderId);
    return it == index_.end() ? nullptr : &registers_[it->second];
}

// Tests for overlap of half-open ranges in 32 bits, so that address + count cannot wrap. For
// example, a register at 100 with 2 words and a write of first 99, count 2 overlap, since 99 < 102
// and 100 < 101.
bool SimInstrument::touches(const SimRegister& r, std::uint32_t first, std::uint32_t count) const {
    return first < std::uint32_t(r.address) + r.count && std::uint32_t(r.address) < first + count;
}

std::vector<std::uint16_t> SimInstrument::words(const SimRegister& r) const {
    auto values = bank_->read(r.address, r.count);
    // A range the bank does not define reads as zeros of the register's width.
    return values ? *values : std::vector<std::uint16_t>(r.count, 0);
}

void SimInstrument::setWords(const SimRegister& r, const std::vector<std::uint16_t>& values) {
    bank_->write(r.address, values);
}

double SimInstrument::number(int orderId) const {
    const SimRegister* r = find(orderId);
    // A missing register reads as 0.
    return r ? decodeNumber(words(*r), r->castType) : 0.0;
}

void SimInstrument::setNumber(int orderId, double value) {
    if (const SimRegister* r = find(orderId))
        setWords(*r, encodeNumber(value, r->castType, r->count));
}

} // namespace sim
