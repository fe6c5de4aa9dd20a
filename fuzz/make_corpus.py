#!/usr/bin/env python3
"""Writes the small seed corpora and dictionaries of the fuzz targets into
fuzz/corpus/<target>/ and fuzz/dict/. Run again after a format changes; the
files are kept in the repository."""
import os
import struct

top = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(top, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def line(key, value, remark=""):
    key = key[:29] + " " if len(key) >= 29 else key.ljust(29)
    return f"{key}{value} {{{remark}}}\r\n"


CFG_KEYS = """Program_Name Program_Version Program_Date Work_Gas Work_Petrol RPM_Divider RPM_Sensitiv
RPM_Filter RPM_AutoFilter_ON RPM_Virtual_ON PG_DualFuelInject_ON PG_PressInject PG_RPM PG_Time PG_Delay
PG_PrimingTime PG_GAS_Accident_ON PG_GAS_Accident_Num PG_GAS_Hot_Engine_ON GP_Buzzer_ON GP_PressMore_ON
GP_PressMore GP_PressLess_ON GP_PressLess GP_Time GP_PressLow_ON GP_PressDrop GP_PressRise GP_PressInit
GP_MinPetTime GP_MinGasTime GP_MaxPetTime GP_StoreInterval GP_BackStepNum GPG_RPM_Temp_ON GPG_RPM_Petrol
GPG_RPM_Gas GPG_RPM_Idle_ON GPG_RPM_Idle GPG_CutOff_Cycles_ON GPG_CutOff_Cycles Inject_Type Inject_Num
Inject_Range Inject_Start Inject_Duty Inject_Period Polarity_Pulse_ON NoSequentInject MonoInject
Petrol_Filter_ON Petrol_Filter_Time Petrol_Filter_Factor Petrol_Pass_ON MAZDA_Mode_ON MAZDA_Mode_Factor
Pump_Type Pump_Dry_Test_ON Pump_MeasureDelay Pump_PressRise Pump_Time Level_Type Level_Invert Level_90
Level1 Level2 Level3 Level4 Level5 Level_Buzzer_ON GF_ETALON MAP_Sensor_Type MAP_Sensor_C1 MAP_Sensor_C2
MAP_OffSet MAP_Sensor_Aver_Freq Lambda_Type Lambda_ON Car_Model Car_Engine Car_Jet Date_Mounting User_Name
User_Phone User_Address Car_Comments Date_Save Pump_Hydr_Cond_ON Pump_Hydr_Cond_Time_On
Pump_Hydr_Cond_Time_Off Inject_Delay_ON Inject_Delay GPG_2Fuel_ON GPG_2Fuel_Temp GPG_2Fuel_Period
GPG_2Fuel_RPM_1 GPG_2Fuel_RPM_2 GPG_2Fuel_Petrol_1 GPG_2Fuel_Petrol_2 GPG_2Fuel_Time_11 GPG_2Fuel_Time_12
GPG_2Fuel_Time_21 GPG_2Fuel_Time_22 GPG_2Fuel_Delay PG_PrimingTime_1 PG_PrimingTime_2 PG_PrimingTime_3
PG_PrimingTime_4 PG_PrimingTime_5 PG_PrimingTime_6""".split()

SETTINGS_KEYS = """Port_Name Search_Port Reply_Delay Delay_Compensation Save_Load_Data Position_Top
Position_Left Full_Screen Transmit_Now Form_Style Show_Hint Hint_Length Language English_Menu Page_Number
CheckPassword PRESS_Averaging GEN_Averaging GEN_Averaging_Num PID_Averaging_Num RPM_Change_Time
CLB_View_Grid English_N English_C CFG_File_Path CFG_File_Name OSC_File_Path OSC_File_Name OSC_Max_mls
OSC_Max_RPM Form_ICO_Flag_1 Font_Size Title_Text ACB_Script_2""".split()

# --- key-value reader -------------------------------------------------------
settings = "".join([
    line("Port_Name", "/dev/ttyUSB0", "serial port"), line("Search_Port", "False"), line("Reply_Delay", "60"),
    line("Delay_Compensation", "100"), line("Save_Load_Data", "True"), line("Position_Top", "-8"),
    line("Full_Screen", "True"), line("Language", "Deutsch", "Sprache"), line("English_Menu", "False"),
    line("A_Key_Longer_Than_Twenty_Nine_Chars", "1"), line("Title_Text", "Shop {A} {B}", "title"),
    line("Hex_Value", "$1F"), line("Negative", "-2147483648"), line("Empty", "", "")])
put("ini", "settings.ini", settings)
put("ini", "hand_edited.ini",
    "[Section]\r\n{ a comment line }\r\n   port_name = COM7 {my port}\r\nREPLY_DELAY=6O\r\nFull_Screen yes\r\n"
    "Language\r\nPort_Name COM3\r\n\t\x01Hint_Length\t=\t$7fffffff {x\r\n=no key\r\nbrace {open\r\n")
put("ini", "lf_no_final_newline.ini", "Port_Name COM1\nReply_Delay 9999999999\nShow_Hint TRUE {")
put("ini", "cr_only.ini", "Port_Name COM2\rReply_Delay +5\r\r\rFull_Screen fAlSe\r")

# --- configuration files -------------------------------------------------------
values = {"Program_Name": "KYT-4", "Program_Version": "4.19", "Program_Date": "01.02.2024", "Work_Gas": "1200",
          "RPM_Divider": "1", "Inject_Type": "Normal", "Pump_Type": "None", "Level_Type": "Off",
          "MAP_Sensor_Type": "MAP-1", "Lambda_Type": "0-1 V", "Car_Model": "Golf {IV}", "User_Name": "A. Driver",
          "Date_Save": "13.12.2026", "GF_ETALON": "70000"}
cfg = ""
for i, k in enumerate(CFG_KEYS):
    v = values.get(k, "True" if k.endswith("_ON") else str(i * 7))
    cfg += line(k, v)
for c in range(1, 4):
    for r in range(1, 4):
        cfg += line(f"Cor_Factor_{c}_{r}", "1.00")
        cfg += line(f"OffSet_Gas_{c}_{r}", "0,50")
for r in range(1, 4):
    cfg += line(f"OffSet_Petrol_4_{r}", "0.10")
for k in range(1, 10):
    cfg += line(f"Petrol_Point_{k}", str(k * 200), f"Petrol point {k}")
    cfg += line(f"Factor_Point_{k}", str(128 + k), f"Petrol factor {k}")
cfg += line("ERROR_TempAUX1", "AUX-1", "AUX-1 temperature sensor")
put("cfg", "full.cfg", b"\x01" + cfg.encode("latin-1"))
put("cfg", "config_tab.cfg", b"\x00" + cfg.encode("latin-1"))
put("cfg", "hand_edited.cfg",
    b"\x03RPM_FILTER=15\r\nPG_Delay 5x\r\nLevel_Type Nonsense\r\nCor_Factor_1_1 9.99\r\nOffSet_Gas_1_1 -1\r\n"
    b"Petrol_Point_1 $FFFF\r\nFactor_Point_1 -5\r\nProgram_Version 4.1x\r\nGF_ETALON -1\r\n")
put("cfg", "connected.cfg", b"\x05" + line("Inject_Num", "99").encode() + line("Car_Model", "").encode())

# --- language files -------------------------------------------------------------
lng = ("Deutsch\r\n{ Kommentar }\r\nTabSheet_General   Allgemein\r\nError_Yes\tJa\r\nError_No\r\n"
       "Dim_Degree_Short \xb0C\r\ntabsheet_general zweiter\r\n   Label_Port_Name  Anschluss \r\n")
put("language", "deutsch.lng", b"\x01" + lng.encode("latin-1"))
put("language", "russian.lng", b"\x0f" + "Русский\r\nTabSheet_General Общие\r\nDim_Degree_Short °С\r\n".encode("cp1251"))
put("language", "japanese.lng", b"\x04" + "日本語\nTabSheet_General 一般\nError_Yes はい\n".encode("cp932") + b"\x82")
put("language", "one_line.lng", b"\x00Title only")

# --- oscilloscope recordings ------------------------------------------------------
def osc_head(width=747, height=305, step=4, mls=32, rpm=8000, deg=1000, bar=3200, volt=1500, p=5, first=16):
    return struct.pack(">HHBbHHHHbH", width - 100, height - 100, step - 1, mls, (rpm + 100) // 4, deg + 50, bar,
                       volt + 50, p, first + 16)


def sample(rpm, gas, petrol, aux1, press, power, lam):
    return struct.pack("<8h", rpm, gas, petrol, aux1, 0, press, power, lam)


rec = b"".join(sample(800 + 10 * i, 300 + i, 280 + i, 850, 120, 1380, 45 + i % 50) for i in range(40))
put("osc", "recording.osc", osc_head() + rec)
put("osc", "half_sample.osc", osc_head(first=0) + rec[:16 * 3] + b"\x01" * 8)
put("osc", "extremes.osc", osc_head(width=2000, height=1500, step=7, mls=1, rpm=500, deg=1, bar=1, volt=1, p=-3)
    + sample(-32768, 32767, -32768, -32768, 32767, -32768, 32767) + sample(32767, -32768, 32767, 32767, -32768, 32767, -32768))
put("osc", "window_past_end.osc", osc_head(first=1000) + rec[:160])

# --- firmware images -------------------------------------------------------------
def rsum(b):
    return sum(b) & 0xFF


def rec_plain(data):
    return bytes([0xF0 | len(data)]) + data + bytes([rsum(data)])


def rec_addr(data, chip=0x56):
    n = len(data)
    if chip == 0x56 and n == 34:
        return bytes([0x60]) + data + bytes([rsum(data)])
    return bytes([n - 2]) + data + bytes([rsum(data)])


def scramble(key, plain):
    b = bytearray(plain)
    turns = (key & 7) or 7
    for _ in range(turns):  # rotate left by one bit over the whole buffer
        carry = b[0] >> 7
        for j in range(len(b) - 1, -1, -1):
            v = b[j]
            b[j] = ((v << 1) | carry) & 0xFF
            carry = v >> 7
    m = (key & 0x7F) or 127
    return bytes((b[j] + ((j + 3) & m)) & 0xFF for j in range(len(b)))


def rec_scrambled(plain):
    key = rsum(plain)
    return bytes([0x80 | (len(plain) - 2)]) + bytes([key]) + scramble(key, plain)


info = b"\x00\xff" + b"QGstreamLG4".ljust(15) + b" " + b"01.02.2024" + b"  " + b"4.21"
image = bytes([0x56]) + rec_addr(info) + rec_plain(bytes([1, 2, 3])) + rec_addr(b"\x01\x00" + bytes(range(10))) \
    + rec_scrambled(bytes(range(20, 50)))
put("hex", "chip56.hex", b"\x03" + image)
put("hex", "no_check.hex", b"\x02" + image)
put("hex", "truncated.hex", b"\x01" + image[:-5])
put("hex", "bad_sum.hex", b"\x01" + image[:20] + bytes([image[20] ^ 1]) + image[21:])
put("hex", "chip12_repeat.hex", b"\x01" + bytes([0x12]) + rec_addr(b"\x00\x10" + bytes(6), 0x12)
    + bytes([0x60]) + bytes(8) + bytes([0]) + bytes([0xE0, 0]) + bytes(10))
put("hex", "edge_records.hex", b"\x01\x56\xf3\x01\x02\x03\x06\x01\x10\x20\x30\x60\xf0\x00")

# --- frame exchange ----------------------------------------------------------------
# delay; request (kind, command, extra, expected); then steps: 2 = valid answer,
# 0 = raw bytes, 3/4 = advance the clock, 5 = new request, 6 = line, 7 = link.
put("frame", "live_poll.bin", bytes([15, 0, 0x33, 2, 71 - 3, 2] + list(range(68)) + [1, 3, 200, 5, 0, 0x21, 1, 8,
                                      2, 1, 2, 3, 4, 5, 4, 4, 0, 3, 250]))
put("frame", "pieces.bin", bytes([15, 0, 0x31, 3, 3, 3, 100, 0, 2, 0x1D, 0x31, 3, 40, 1, 1, 0x4E, 3, 250, 4, 0x13, 0x88]))
put("frame", "loader.bin", bytes([2, 1, 0x81, 0, 4, 3, 30, 2, 0x56, 3, 100, 6, 0, 3, 200, 6, 1, 4, 0x17, 0x70]))
put("frame", "garbage.bin", bytes([0, 2, 0x23, 10, 0x03, 0xFF, 0, 255] + [0xAA] * 255 + [7, 0, 3, 250, 7, 1, 4, 0x10, 0]))

# --- dictionaries ------------------------------------------------------------------
os.makedirs(os.path.join(top, "dict"), exist_ok=True)


def dict_file(name, words):
    with open(os.path.join(top, "dict", name), "w", encoding="latin-1") as f:
        for w in words:
            f.write('"' + w.replace("\\", "\\\\").replace('"', '\\"') + '"\n')


common = ["\\x0d\\x0a", " {", "}", "=", "[", "{", "$", "True", "False", "-", "$FFFFFFFF", "2147483648"]
dict_file("ini.dict", common + SETTINGS_KEYS)
grid = ["Cor_Factor_", "OffSet_Gas_", "OffSet_Petrol_", "Petrol_Point_", "Factor_Point_", "_1", "_2", "1.00", "0,5"]
dict_file("cfg.dict", common + CFG_KEYS + grid)
dict_file("language.dict", ["\\x0d\\x0a", "\\x0a", "\\x09", "{", "TabSheet_General", "Error_Yes", "Error_No",
                            "Dim_Degree_Short", "\\x82", "\\xa1"])
