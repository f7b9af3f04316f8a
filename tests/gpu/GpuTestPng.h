// PNG files of read-back frames (RGBA, 8 bits per channel), for the GL tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool TestPng_Write(const std::string& path, uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba);
bool TestPng_Read(const std::string& path, uint32_t* w, uint32_t* h, std::vector<uint8_t>* rgba);
