// The program object as the raw-data log's readers and writers reach it.
// Each record a reading handles asks for it several times (its units, its
// setup, its heights, its log), and finding it costs a type check through
// the class hierarchy each time: a reading finds it once and holds it.
#pragma once

class CKestrovaApp;

namespace rawapp {

// The running program, or null without one (a tool run).
CKestrovaApp* app_object();

// While one stands (on this thread), app_object answers what it found when
// the outermost one was made: the program does not change under a reading.
class Reading {
public:
    Reading();
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

}  // namespace rawapp
