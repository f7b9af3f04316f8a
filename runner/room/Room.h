// The room record (`CRoom`) as the room table needs it.
//
// A room asset keeps a pointer to its ROOM record inside the data image; the per-room reader that
// fills the rest of the record (caption, size, views, instances, layers) and the room copy that
// creates instances belong to the room module proper and extend this class.
#pragma once
#include <cstdint>

class CRoom {
public:
    CRoom() = default;
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Keeps the ROOM record at file offset `record` (checked by the caller to lie in the image).
    void LoadFromData(const uint8_t* record) { m_record = record; }
    // A room made at run time gets an empty room-data record: speed 30, no instances, no tiles.
    void InitEmptyData();
    // Copies a room asset into this record. `clearFirst` and `createInstances` are the room copy's
    // options; creating instances needs the instance module and is not done here.
    void CopyFrom(const CRoom& source, bool clearFirst, bool createInstances);

    const uint8_t* GetRecord() const { return m_record; }
    int32_t GetSpeed() const { return m_speed; }
    bool madeAtRunTime = false;

private:
    const uint8_t* m_record = nullptr;
    int32_t m_speed = 0;
};
