#pragma once
// Where an error record comes from: the readable dynamic class name of the reporting object and the
// reporting source file without folder and extension. EXC_WHERE fills in file and line:
//
//     throw CExceptions("CSerial::send failed", ClassNameOf(*this), EXC_WHERE, 3);

#include <string>
#include <string_view>
#include <typeinfo>

// The readable name of a type ("CDeviceDravo3"), never the mangled one.
std::string DemangledTypeName(const std::type_info& type);

// The dynamic class name of an object: a driver reporting through its base class still names itself.
template <class T> std::string ClassNameOf(const T& object) {
    return DemangledTypeName(typeid(object));
}

// "src/devices/CDeviceDravo4.cpp" -> "CDeviceDravo4".
std::string SourceFileName(std::string_view path);

#define EXC_WHERE SourceFileName(__FILE__), __LINE__
