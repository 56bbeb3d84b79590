#!/usr/bin/env python3
"""Writes Resources/DeviceDB.sql, the device database delivered with the program.

The register maps are the tables below; the SQL is generated so that they can be reviewed as data.
Run it from anywhere after changing a table and commit both files:

    python3 scripts/gen_devicedb.py

One address plan serves generations 4 to 6: a later generation only adds registers, so a register
file written for one version never points another version's id at a foreign register.
"""

from pathlib import Path

# ---------------------------------------------------------------------------------------------------
# Key names of the parameter ids: the first dictionary name of each id.
NAMES = {
    0: "SensorTestMode", 16: "ModbusAddress", 17: "SerialNumber", 18: "SoftwareVersion",
    19: "HardwareVersion", 20: "FlowIst", 21: "FlowEinheit", 22: "Temperatur", 23: "TempUnit",
    25: "FlowSoll", 26: "Totalisator", 27: "Skalierungsfaktor Totalisatorsumme",
    28: "Totalisatoreinheit", 29: "FlowRange", 30: "Einheit Ticks/SCCM", 31: "TypeCode1",
    32: "TypeCode2", 33: "Rückwärtsfluss Detektion", 34: "Gas/Medium Short", 35: "GasName",
    36: "Alarm", 37: "HardwareError", 38: "HardwareErrorReset", 39: "ControlMode",
    40: "ModbusHiLoSwap", 41: "TagName", 42: "AlarmDelay", 43: "ProfibusAddress",
    45: "FunctionsSelected", 46: "FunctionsAvailable", 47: "AnalogSignalIn", 48: "AnalogSignalOut",
    49: "PowerUpSetpoint", 50: "PowerUp", 52: "LutAccess", 53: "LookupIdent", 54: "LookupInfo",
    55: "LookupTicks", 56: "FlowTicks_0x4000", 57: "FlowTicks_0xC000", 58: "LutCount",
    59: "SensorId", 60: "RefPressure", 61: "RefTemp", 62: "Density", 63: "kn_sccm", 64: "kn_Unit",
    65: "kn_Scale", 66: "Offset_k0", 67: "Offset_k1", 68: "OffsetComp_k0", 69: "OffsetComp_k1",
    70: "Gain", 71: "HeatPower", 72: "Messdynamik Limitierung", 73: "Cutoff", 74: "TempCalib",
    75: "TempOperate", 76: "PressureIn", 77: "PressureOut", 78: "PidAccess", 79: "Kd", 80: "Kp",
    81: "Ki", 82: "N", 83: "Temp_k0", 84: "Temp_k1", 86: "Password", 87: "LutSelect",
    88: "PidSelect", 89: "ControlS", 91: "AnalogInput", 92: "PwmSignal", 94: "Softreset",
    95: "PressUnit", 96: "FlowValues", 101: "VoltageOutActive", 102: "VoltageInActive",
    103: "SetAnalogOut", 104: "CurrentInUserMin", 105: "CurrentInUserMax", 106: "VoltageInUserMin",
    107: "VoltageInUserMax", 108: "CurrentOutUserMin", 109: "CurrentOutUserMax",
    110: "VoltageOutUserMin", 111: "VoltageOutUserMax", 112: "Baudrate", 113: "kFFTT", 114: "kFFT",
    115: "kFTT", 116: "kFT", 117: "FilterType", 118: "FilterFactor", 119: "TickFilter",
    120: "MeasureFilter", 121: "FilterSamplesFirst", 122: "FilterBand", 123: "FilterSamplesNext",
    124: "FilterChange", 125: "TotalisatorN", 126: "ResolutionFlow", 127: "SensorReg8Default",
    128: "SensorReg9Default", 129: "SensorReg1", 130: "SensorReg2", 131: "SensorReg3",
    132: "SensorReg4", 133: "SensorReg5", 134: "SensorReg6", 135: "SensorReg7", 136: "SensorReg8",
    137: "SensorReg9", 138: "SensorReg10", 139: "SensorReg11", 140: "SensorReg12",
    141: "SensorReg13", 142: "SensorReg14", 143: "SensorReg15", 144: "SensorReg16",
    145: "SensorReg17", 146: "SensorReg18", 147: "SensorReg19", 148: "SensorReg20",
    149: "SensorReg0", 150: "Pwm1", 151: "Pwm2", 152: "PwmFull", 153: "PwmLin", 154: "ValvePulse",
    155: "AdcAnalogIn", 156: "AdcCurrent_k0", 157: "AdcCurrent_k1", 158: "AdcVoltage_k0",
    159: "AdcVoltage_k1", 160: "DacCurrent_k0", 161: "DacCurrent_k1", 162: "DacVoltage_k0",
    163: "DacVoltage_k1", 164: "FilterPPart", 165: "SensorSN", 166: "SensorTicks",
    167: "SensorTicksFiltered", 168: "TempTicks", 169: "FlowWithoutFilter", 170: "Out",
    171: "OutOld", 172: "Scale_k0_Kd", 173: "Scale_k0_Ki", 174: "Scale_k0_Kp", 175: "Scale_k0_N",
    176: "Scale_k1_Kd", 177: "Scale_k1_Ki", 178: "Scale_k1_Kp", 179: "Scale_k1_N", 180: "Scaled_Kd",
    181: "Scaled_Ki", 182: "Scaled_Kp", 183: "Scaled_N", 184: "Pressure", 185: "Press_Scale_max",
    186: "Press_Scale_min", 187: "Press_Setpoint", 188: "Press_PressUnit", 189: "Press_FlowLimit",
    190: "Press_Mode", 191: "Press_WorkMode", 192: "Press_PIDSelect", 193: "Press_k0",
    194: "Press_k1", 195: "Press_PIDAccess", 196: "Press_Kp", 197: "Press_Ki", 198: "Press_Kd",
    199: "Press_N", 200: "Press_Tag", 201: "EepromUpdate", 202: "SetDac", 203: "EepromMode",
    204: "PasswordLevel2", 205: "AnalogInvert", 206: "EepromSize", 207: "FlowRange_Aktiv",
    208: "FlowUnit_Aktiv", 209: "Gas_Aktiv", 210: "TotalisatorMode", 211: "ReverseFlowDetection",
    212: "knsccm_Aktiv", 213: "AnalogIn", 214: "FilterThreshold", 215: "FilterMode",
    216: "PasswordCalibOem", 217: "Offset_k1_Aktiv", 218: "Offset_k0_Aktiv", 219: "kFFTT_Aktiv",
    220: "kFFT_Aktiv", 221: "kFTT_Aktiv", 222: "kFT_Aktiv", 223: "Temp_k0_Aktiv",
    224: "Temp_k1_Aktiv", 225: "ThetaCalib", 226: "TempIntervall", 227: "TempResolution",
    228: "FlowFlash",
}

# Ids the dictionary does not name get names of our own. Those of the live and multi-sample records
# contain "Sample" (the register tool hides them); no other name may contain a hidden substring.
OWN_NAMES = {
    44: "ProfibusAddressLock",
    98: "FlowDivisor", 99: "FlowUnitCode", 100: "FlowExponent",
    229: "Trelvan_Lookup_0000", 230: "Trelvan_Lookup_2000", 231: "Trelvan_Lookup_4000",
    232: "Trelvan_Lookup_6000", 233: "Trelvan_Lookup_8000", 234: "Trelvan_Lookup_A000",
    235: "Trelvan_Lookup_C000", 236: "Trelvan_Lookup_E000",
    237: "EepromWord1024", 238: "ZeroCut", 239: "EepromLookupInfo", 240: "EepromLookupIdent",
    241: "ImageChecksum", 242: "HeatPowerRaw",
    503: "LiveSample", 504: "MultiSample", 505: "SampleTrigger",
    601: "PressFilterWidth", 602: "ProfibusDataCompartment", 603: "ProfibusAddressCompartment",
    604: "ProfibusIndexedAccess", 605: "ProfibusKeepSetpoint", 606: "ProfibusLossFlowPercent",
    608: "Option608", 609: "EepromByte102A", 610: "EepromByte102C", 611: "EepromByte1021",
    612: "SetpointDelay", 614: "DisplayConfig", 615: "FactorySetting", 616: "PressStartSetpoint",
    617: "AlarmLedOff", 618: "ControlBehaviour",
}

# ---------------------------------------------------------------------------------------------------
# Cast types and their register counts.
CASTS = {
    1: (2, "32-bit float"), 2: (1, "unsigned 16-bit (one byte on the second series)"),
    3: (1, "unsigned 16-bit"), 4: (2, "unsigned 32-bit"), 5: (2, "32-bit float"),
    6: (1, "signed 16-bit"), 7: (256, "block of 256 registers"), 8: (4, "text of 8 bytes"),
    9: (8, "block of 8 registers"), 10: (16, "block of 16 registers"), 11: (25, "text of 50 bytes"),
    12: (7, "block of 7 registers"), 13: (15, "live-value record"), 14: (10, "block of 10 registers"),
    15: (14, "composite record of three texts"), 16: (20, "multi-sample record"),
    17: (35, "composite record of a float and three texts"), 18: (258, "block of 258 registers"),
}

FLOAT, U16, U32, S16, TEXT8, TEXT50 = 1, 3, 4, 6, 8, 11

# Cast of every first-series id; anything not listed is an unsigned 16-bit word.
CAST = {
    17: U32, 20: FLOAT, 21: TEXT8, 22: FLOAT, 23: TEXT8, 25: FLOAT, 26: FLOAT, 27: FLOAT,
    28: TEXT8, 29: FLOAT, 31: TEXT8, 32: TEXT8, 34: TEXT8, 35: TEXT50, 41: TEXT50, 49: FLOAT,
    53: U32, 54: TEXT8, 55: 7, 56: 7, 57: 7, 59: U32, 60: FLOAT, 61: FLOAT, 62: FLOAT, 63: FLOAT,
    64: TEXT8, 65: FLOAT, 66: FLOAT, 67: FLOAT, 68: FLOAT, 69: FLOAT, 70: FLOAT, 71: FLOAT,
    72: FLOAT, 73: FLOAT, 74: FLOAT, 75: FLOAT, 76: FLOAT, 77: FLOAT,
    79: S16, 80: S16, 81: S16, 82: S16, 83: FLOAT, 84: FLOAT, 86: U32, 91: FLOAT, 92: FLOAT,
    95: TEXT8, 96: 18, 103: FLOAT, 104: FLOAT, 105: FLOAT, 106: FLOAT, 107: FLOAT, 108: FLOAT,
    109: FLOAT, 110: FLOAT, 111: FLOAT, 112: U32, 113: FLOAT, 114: FLOAT, 115: FLOAT, 116: FLOAT,
    118: FLOAT, 122: FLOAT,
    # Zero offsets of the analog converters are signed counts (the zero-point page moves them by
    # whole steps); the gains are floats.
    156: S16, 157: FLOAT, 158: S16, 159: FLOAT, 160: S16, 161: FLOAT, 162: S16, 163: FLOAT,
    164: FLOAT, 165: U32, 166: S16, 167: S16, 169: FLOAT, 170: FLOAT, 171: FLOAT,
    **{i: FLOAT for i in range(172, 188)}, 188: TEXT8, 189: FLOAT, 193: FLOAT, 194: FLOAT,
    196: S16, 197: S16, 198: S16, 199: S16, 200: TEXT8, 204: U32, 211: FLOAT,
    503: 13, 504: 16, 606: FLOAT, 608: S16, 616: FLOAT,
    # The display word's line 3 reaches bit 16.
    614: U32,
}

# Read-only: identity words (a restored set must not move the slave address), live and computed
# values, commands, secrets and the bank selectors.
READ_ONLY = {
    16, 17, 18, 19, 20, 22, 26, 36, 37, 46, 58, 91, 92, 155, 166, 167, 168, 169, 170, 171,
    180, 181, 182, 183, 184, 206, 503, 504, 505,
    38, 86, 94, 201, 202, 203, 204, 615,
    52, 78, 195,
}
# Never read into a backup: commands, secrets, the sample records and the bank selectors.
NOT_COMPARED = {38, 86, 94, 201, 202, 203, 204, 615, 503, 504, 505, 52, 78, 195}

# ---------------------------------------------------------------------------------------------------
# Generations 4 to 6.
GEN46_TABLE = {21, 27, 28, 29, 34, *range(53, 58), *range(59, 78), 83, 84}  # banked by LutAccess
GEN46_PID = {79, 80, 81, 82}                                                 # banked by PidAccess
GEN46_BASE = sorted(
    {i for i in NAMES if 16 <= i <= 206} - {89, 96, 113, 114, 115, 116}
    | {44, 211, 213, 503, 504, 505, 601, 602, 603, 604, 605, 606, 608})
GEN46_IDS = {
    "4.4.12": GEN46_BASE,
    "5.4.15": GEN46_BASE + [612],
    "6.0.10": GEN46_BASE + [612, 614, 615, 616, 617, 618],
}
VERSION_WORD_ADDRESS = 33
GEN46_PLAIN_START = 0x0100
# The three lookup tables of the accessed table, 256 registers each.
GEN46_TABLE_BLOCKS = {55: 0x1000, 56: 0x1100, 57: 0x1200}

# ---------------------------------------------------------------------------------------------------
# Generation 3: five lookup-table slots of 298 registers from SLOT0; a sixth slot does not exist.
GEN3_IDS = sorted({
    16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38, 39, 42, 45,
    46, 47, 48, 49, 50, 53, 54, 58, 63, 66, 67, 70, 72, 73, 74, 75, 76, 77, 79, 80, 81, 82, 83, 84,
    86, 87, 88, 89, 91, 92, 94, 95, 96, 103, 113, 114, 115, 116, 154, 155, 156, 157, 158, 159, 160,
    161, 201, 202, 203, 204, 503, 213})
GEN3_SLOT = {21, 29, 34, 53, 54, 63, 66, 67, 74, 76, 77, 83, 84, 96, 113, 114, 115, 116}
GEN3_PID = {79, 80, 81, 82}  # banked by PidSelect
GEN3_SLOT0 = 0x0800
GEN3_SLOT_SIZE = 298
GEN3_FLOW_TABLE_OFFSET = GEN3_SLOT_SIZE - 258  # the 129 flow values close the slot
GEN3_PLAIN_START = 0x0100

# ---------------------------------------------------------------------------------------------------
# Second series: the EEPROM memory map (byte addresses), plus the live flow, which comes from the
# tick count and is parked in an unused part of the image.
GEN2_MAP = [
    (98, 2, 0x102B), (31, 8, 0x1200), (32, 8, 0x1208), (21, 8, 0x121C), (99, 2, 0x1023),
    (29, 1, 0x1218), (34, 8, 0x1210), (17, 4, 0x1000), (100, 2, 0x1022),
    (229, 7, 0x0000), (230, 7, 0x0200), (231, 7, 0x0400), (232, 7, 0x0600), (233, 7, 0x0800),
    (234, 7, 0x0A00), (235, 7, 0x0C00), (236, 7, 0x0E00),
    (237, 3, 0x1024), (238, 6, 0x1028), (239, 3, 0x1008), (240, 4, 0x100A), (241, 3, 0x1044),
    (242, 2, 0x100F), (210, 2, 0x1301), (26, 4, 0x1304), (608, 6, 0x1026), (609, 2, 0x102A),
    (610, 2, 0x102C), (611, 2, 0x1021),
    (20, 1, 0x1400),
]
GEN2_READ_ONLY = {17, 20, 26, 241}

# ---------------------------------------------------------------------------------------------------
# Start values of the simulated instruments (the program never reads them). Serial number, slave
# address, lock and the controller bit come from the simulator's bus description.
# The first series measures in ln/min, a unit of the program's table, with Offset_k0 × kn_sccm ×
# kn_Unit = 125 ln/min: a calibration range of 1.25 × the range of 100. The second series keeps ml/min.
# The voltage flags of the signals (101 output, 102 input) are off: the type code "CC" says 0..20 mA for
# both, and the signals page derives the code's letters from the flags.
def lut_ticks(i):
    return min(256 * (i - 127), 32767)


def joined(values):
    return "".join(f"{v};" for v in values)


START_COMMON = {
    19: "256", 21: "ln/min", 22: "21.5", 23: "°C", 25: "0", 26: "0", 27: "1", 28: "l", 29: "100",
    30: "0", 31: "FMC", 32: "CC", 33: "0", 34: "N2", 35: "Nitrogen", 36: "0", 37: "0", 38: "0",
    39: "0", 40: "0", 41: "SIM", 42: "0", 43: "126", 44: "0", 45: "1", 47: "0", 48: "0", 49: "0",
    50: "0", 52: "0", 53: "1001", 54: "0", 59: "12345678", 60: "1013.25", 61: "20",
    62: "1.2506", 63: "1", 64: "1", 65: "1", 66: "125", 67: "1", 68: "0", 69: "0", 70: "1",
    71: "1", 72: "50", 73: "0.5", 74: "21.5", 75: "21.5", 76: "1", 77: "0", 78: "0", 79: "0",
    80: "100", 81: "50", 82: "1", 83: "0", 84: "1", 86: "0", 87: "0", 88: "0", 89: "0", 91: "0",
    92: "0", 94: "0", 95: "bar", 101: "0", 102: "0", 103: "0", 104: "4", 105: "20", 106: "0",
    107: "10", 108: "4", 109: "20", 110: "0", 111: "10", 112: "19200", 113: "0", 114: "0",
    115: "0", 116: "0", 117: "0", 118: "1", 119: "1", 120: "1", 121: "4", 122: "1", 123: "4",
    124: "1", 125: "0", 126: "3", **{i: "0" for i in range(127, 150)}, 150: "0", 151: "0",
    152: "1000", 153: "0", 154: "0", 155: "0", 156: "0", 157: "1", 158: "0", 159: "1", 160: "0",
    161: "1", 162: "0", 163: "1", 164: "0", 165: "200001", 166: "0", 167: "0", 168: "0",
    169: "0", 170: "0", 171: "0", **{i: "0" for i in range(172, 176)},
    **{i: "1" for i in range(176, 180)}, **{i: "0" for i in range(180, 185)}, 185: "10",
    186: "0", 187: "0", 188: "bar", 189: "100", 190: "0", 191: "0", 192: "0", 193: "0",
    194: "1", 195: "0", 196: "100", 197: "50", 198: "0", 199: "1", 200: "P-SIM", 201: "0",
    202: "0", 203: "0", 204: "0", 205: "0", 206: "8192", 211: "0", 213: "1", 505: "0",
    601: "5", 602: "0", 603: "0", 604: "0", 605: "0", 606: "0", 608: "0", 612: "0", 614: "0",
    615: "0", 616: "0", 617: "0", 618: "1",
    55: joined(lut_ticks(i) for i in range(256)),
    56: joined(round((i - 127) * 16384 / 128) for i in range(256)),
    57: joined(round((i - 127) * 32512 / 128) for i in range(256)),
    96: joined(f"{k / 128:g}" for k in range(129)),
}
# Generations 4 to 6 measure with lookup table 2, the first one a user may choose (LutSelect and the
# table access both point at it), as an instrument from the factory does.
GEN46_SELECTED_TABLE = {52: "2", 87: "2"}
START_BY_VERSION = {
    "2.05.5": {21: "ml/min", 98: "10", 99: "1", 100: "1", 210: "0", 237: "0", 238: "20", 239: "0", 240: "1001",
               241: "0", 242: "0", 609: "0", 610: "0", 611: "0",
               # The second series keeps a table from its last point down: image point i is curve
               # point 255 - i, so each table rises with the tick axis once the program reads it.
               **{229 + t: joined(lut_ticks(255 - i) for i in range(256)) for t in range(8)}},
    "3.1.09": {18: str(0x0319), 46: "1", 58: "5"},
    "4.4.12": {18: str(0x044C), 46: "63", 58: "4", **GEN46_SELECTED_TABLE},
    "5.4.15": {18: str(0x054F), 46: "63", 58: "4", **GEN46_SELECTED_TABLE},
    "6.0.10": {18: str(0x060A), 46: "127", 58: "4", **GEN46_SELECTED_TABLE},
    # The first generation-6 firmware with the alarm LED switch (617); 6.0.10's map otherwise.
    "6.0.11": {18: str(0x060B), 46: "127", 58: "4", **GEN46_SELECTED_TABLE},
}
# Assembled by the simulator at each read, or the plant's own values.
NO_START_VALUE = {16, 17, 503, 504}


# ---------------------------------------------------------------------------------------------------
# Key names that differ from the dictionary's on generations 4 to 6: a parameter dump file carries the
# lookup-table count under the name of its register, and its reader asks for "LUT_Count".
GEN46_NAMES = {58: "LUT_Count"}


def key_name(order_id, prefix=""):
    return prefix + (NAMES.get(order_id) or OWN_NAMES[order_id])


def first_series_flags(order_id, selectors=(52, 78, 195)):
    read_only = order_id in READ_ONLY or order_id in selectors
    compared = order_id not in NOT_COMPARED and order_id not in selectors
    return compared, read_only


class Plan:
    """Registers of one address plan: (order id, key name, cast, address, compare, read-only)."""

    def __init__(self, label):
        self.label = label
        self.rows = []

    def add(self, order_id, name, cast, address, compared, read_only):
        self.rows.append((order_id, name, cast, address, CASTS[cast][0], compared, read_only))


def build_gen46():
    plan = Plan("generations 4 to 6")
    all_ids = sorted(set().union(*GEN46_IDS.values()))
    address = GEN46_PLAIN_START
    for oid in all_ids:
        prefix = "#" if oid in GEN46_TABLE else "##" if oid in GEN46_PID else ""
        cast = CAST.get(oid, U16)
        compared, read_only = first_series_flags(oid)
        if oid == 18:
            plan.add(oid, key_name(oid), U16, VERSION_WORD_ADDRESS, compared, read_only)
        elif oid in GEN46_TABLE_BLOCKS:
            plan.add(oid, key_name(oid, prefix), cast, GEN46_TABLE_BLOCKS[oid], compared, read_only)
        else:
            name = GEN46_NAMES.get(oid) or key_name(oid, prefix)
            plan.add(oid, name, cast, address, compared, read_only)
            address += CASTS[cast][0]
    assert address <= min(GEN46_TABLE_BLOCKS.values())
    return plan


def build_gen3():
    plan = Plan("generation 3")
    address = GEN3_PLAIN_START
    slot_address = GEN3_SLOT0
    for oid in GEN3_IDS:
        cast = CAST.get(oid, U16)
        compared, read_only = first_series_flags(oid, selectors=(88,))
        if oid == 18:
            plan.add(oid, key_name(oid), U16, VERSION_WORD_ADDRESS, compared, read_only)
        elif oid == 96:
            plan.add(oid, key_name(oid, "#"), cast, GEN3_SLOT0 + GEN3_FLOW_TABLE_OFFSET, compared,
                     read_only)
        elif oid in GEN3_SLOT:
            plan.add(oid, key_name(oid, "#"), cast, slot_address, compared, read_only)
            slot_address += CASTS[cast][0]
        else:
            prefix = "##" if oid in GEN3_PID else ""
            plan.add(oid, key_name(oid, prefix), cast, address, compared, read_only)
            address += CASTS[cast][0]
    assert slot_address <= GEN3_SLOT0 + GEN3_FLOW_TABLE_OFFSET, "slot parameters overrun the table"
    assert address <= GEN3_SLOT0
    return plan


def build_gen2():
    plan = Plan("second series")
    for oid, cast, address in sorted(GEN2_MAP, key=lambda e: e[2]):
        plan.add(oid, key_name(oid), cast, address, True, oid in GEN2_READ_ONLY)
    return plan


def sql_text(value):
    return "'" + value.replace("'", "''") + "'"


def main():
    out = []
    w = out.append
    w("-- Device database: register maps of the delivered firmware versions.")
    w("-- Generated by scripts/gen_devicedb.py from its tables; change the script, not this file.")
    w("-- The build loads it into DeviceDB.sqlite with the sqlite3 program and stops on any error.")
    w("PRAGMA foreign_keys = ON;")
    w("BEGIN TRANSACTION;")
    w("")
    w("-- Column names that the register-set queries use without a table prefix exist in one table")
    w("-- only, so every join stays unambiguous. Booleans are 0 or 1.")
    w("CREATE TABLE Devices (ID INTEGER PRIMARY KEY, Bezeichnung TEXT NOT NULL);")
    w("CREATE TABLE Firmware (Firmware TEXT PRIMARY KEY NOT NULL,")
    w("    FK_Mappedby INTEGER NOT NULL REFERENCES Devices(ID));")
    w("CREATE TABLE Keynames (ID INTEGER PRIMARY KEY, Keyname TEXT NOT NULL UNIQUE);")
    w("CREATE TABLE Datentypen (ID INTEGER PRIMARY KEY, Bezeichnung TEXT NOT NULL);")
    w("CREATE TABLE Register (ID INTEGER PRIMARY KEY,")
    w("    FK_Keyname INTEGER NOT NULL REFERENCES Keynames(ID),")
    w("    FK_Datentyp INTEGER NOT NULL REFERENCES Datentypen(ID),")
    w("    FK_Bus INTEGER NOT NULL,")
    w("    Adresse INTEGER NOT NULL CHECK (Adresse BETWEEN 0 AND 65535),")
    w("    OrderID INTEGER NOT NULL,")
    w("    Quantity INTEGER NOT NULL CHECK (Quantity BETWEEN 1 AND 65535),")
    w("    CompareRelevant INTEGER NOT NULL CHECK (CompareRelevant IN (0, 1)),")
    w("    ReadOnly INTEGER NOT NULL CHECK (ReadOnly IN (0, 1)));")
    w("CREATE TABLE RegUsedByDev (FK_Device INTEGER NOT NULL REFERENCES Devices(ID),")
    w("    FK_Register INTEGER NOT NULL REFERENCES Register(ID),")
    w("    PRIMARY KEY (FK_Device, FK_Register));")
    w("-- What a simulated instrument holds after power-up; the program never reads this table.")
    w("CREATE TABLE SimStartValues (Firmware TEXT NOT NULL REFERENCES Firmware(Firmware),")
    w("    OrderID INTEGER NOT NULL, Value TEXT NOT NULL, PRIMARY KEY (Firmware, OrderID));")
    w("")
    devices = {2: "Zweite Serie", 3: "Generation 3", 4: "Generation 4", 5: "Generation 5",
               6: "Generation 6"}
    for dev, label in devices.items():
        w(f"INSERT INTO Devices VALUES ({dev}, {sql_text(label)});")
    versions = ["2.05.5", "3.1.09", "4.4.12", "5.4.15", "6.0.10", "6.0.11"]
    for version in versions:
        w(f"INSERT INTO Firmware VALUES ({sql_text(version)}, {version[0]});")
    w("")
    for cast, (count, label) in CASTS.items():
        w(f"INSERT INTO Datentypen VALUES ({cast}, {sql_text(f'{label}, {count} registers')});")
    w("")

    plans = [(build_gen2(), {2: None}), (build_gen3(), {3: None}),
             (build_gen46(), {4: GEN46_IDS["4.4.12"], 5: GEN46_IDS["5.4.15"], 6: GEN46_IDS["6.0.10"]})]
    keynames = {}
    for plan, _ in plans:
        for row in plan.rows:
            keynames.setdefault(row[1], len(keynames) + 1)
    for name, kid in keynames.items():
        w(f"INSERT INTO Keynames VALUES ({kid}, {sql_text(name)});")

    register_id = 0
    used_by = []
    ids_by_version = {}
    for plan, devices_of_plan in plans:
        w("")
        w(f"-- Registers of {plan.label}: order id, key name, cast, address, count, compare, read-only")
        for oid, name, cast, address, count, compared, read_only in sorted(plan.rows, key=lambda r: r[3]):
            register_id += 1
            w(f"INSERT INTO Register VALUES ({register_id}, {keynames[name]}, {cast}, 1, {address}, "
              f"{oid}, {count}, {int(compared)}, {int(read_only)}); -- {name}")
            for dev, ids in devices_of_plan.items():
                if ids is None or oid in ids:
                    used_by.append((dev, register_id))
                    ids_by_version.setdefault(dev, set()).add(oid)
    w("")
    for dev, rid in sorted(used_by):
        w(f"INSERT INTO RegUsedByDev VALUES ({dev}, {rid});")

    w("")
    for version in versions:
        ids = ids_by_version[int(version[0])]
        values = {**START_COMMON, **START_BY_VERSION[version]}
        for oid in sorted(ids - NO_START_VALUE):
            if oid in values:
                w(f"INSERT INTO SimStartValues VALUES ({sql_text(version)}, {oid}, "
                  f"{sql_text(values[oid])});")
            elif oid != 20:
                raise SystemExit(f"no start value for {oid} on {version}")
    w("")
    w("COMMIT;")
    target = Path(__file__).resolve().parent.parent / "Resources" / "DeviceDB.sql"
    target.parent.mkdir(exist_ok=True)
    target.write_text("\n".join(out) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
