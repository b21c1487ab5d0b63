# The simulator's Tcl commands against a small design: each row runs a
# script and compares its result (or its error text) with what is expected.
# Errors of the operations go to the transcript, which the test reads.
set passed 0
set failed 0
proc check {script expected} {
    global passed failed
    catch {uplevel #0 $script} result
    if {$result eq $expected} {
        incr passed
    } else {
        incr failed
        puts "FAIL: $script gave {$result}, expected {$expected}"
    }
}

# After File > Reload this script runs again, in a fresh interpreter.
if {[file exists reloaded]} {
    set handles [open reloaded]
    lassign [read $handles] old_callback old_signal
    close $handles
    check {info exists refreshed} 0
    check {destroy_callback $old_callback} \
        "Type error in argument 1 of destroy_callback. Expected _callback_t_p, received $old_callback"
    check {signal_value $old_signal} \
        "Type error in argument 1 of signal_value. Expected _interface_t_p, received $old_signal"
    set refreshed 0
    insert_refresh_handler {incr ::refreshed}
    simfor 1ns
    check {set refreshed} 1
    puts "after reload: $passed passed, $failed failed"
    exit 0
}

# Every command with a wrong word count gives its usage text.
foreach {command usage} {
    simfor "Wrong # args. simfor duration "
    get_time "Wrong # args. get_time "
    insert_refresh_handler "Wrong # args. insert_refresh_handler command "
    vec_str "Wrong # args. vec_str vector "
    vec_int "Wrong # args. vec_int vector "
    vec_uint "Wrong # args. vec_uint vector "
    str_vec "Wrong # args. str_vec str "
    uint_vec "Wrong # args. uint_vec str len "
    int_vec "Wrong # args. int_vec str len "
    lookup_signal "Wrong # args. lookup_signal name "
    destroy_callback "Wrong # args. destroy_callback cb "
    stop_sim "Wrong # args. stop_sim "
    ls "Wrong # args. ls "
    lsblock "Wrong # args. lsblock "
    cd "Wrong # args. cd dir "
    pwd "Wrong # args. pwd "
    value "Wrong # args. value name "
    subvalue "Wrong # args. subvalue name no "
    schedule "Wrong # args. schedule name value "
    addtrace "Wrong # args. addtrace name "
    rmtrace "Wrong # args. rmtrace name "
    addwatch "Wrong # args. addwatch name "
    rmwatch "Wrong # args. rmwatch name "
    signal_name_set "Wrong # args. signal_name_set { interface_t * } { char * } "
    signal_name_get "Wrong # args. signal_name_get { interface_t * } "
    signal_name "Wrong # args. signal_name { interface_t * } "
    signal_value "Wrong # args. signal_value { interface_t * } "
    signal_subvalue "Wrong # args. signal_subvalue { interface_t * } no "
    signal_schedule "Wrong # args. signal_schedule { interface_t * } value "
    signal_watch "Wrong # args. signal_watch { interface_t * } "
    signal_trace "Wrong # args. signal_trace { interface_t * } "
    signal_unwatch "Wrong # args. signal_unwatch { interface_t * } "
    signal_untrace "Wrong # args. signal_untrace { interface_t * } "
    signal_event_callback "Wrong # args. signal_event_callback { interface_t * } cmd "
} {
    check [list $command 1 2 3 4] $usage
}
check {uint_vec 5 x} {expected integer but got "x"}

# Conversions.
check {vec_str {'a' 'b'}} ab
check {vec_str '} {}
check {str_vec hi} {'h' 'i'}
check {uint_vec 5 4} {'0' '1' '0' '1'}
check {int_vec -1 8} {'1' '1' '1' '1' '1' '1' '1' '1'}
check {vec_int {'1' '0' '1' '1'}} -5
check {vec_uint {'1' '0' '1' '1'}} 11
check {vec_uint {'1' 'X'}} UNKNOWN

# The hierarchy cursor.
check pwd /
check {cd ..} /
check ls "u1/\nclk\ncount\nv+\ns+\nr\nfree\ny\nb1/"
check lsblock "u1/\nb1/"
# An instance's block holds its ports.
check {cd u1} /u1
check ls "i\no"
check {value i} {'0'}
check {cd ..} /
check {cd B1} /b1
check ls "q+\nn\nb2/"
check {cd n} {n is not a block or array}
check pwd /b1
check {cd nosuch} {invalid path (at nosuch)}
check {cd b2/../b2/.} /b1/b2
check {cd /b1} /b1
check {value q} {'1' '0'}
check {value ../v} {'0' '1' '0' '1'}
check {cd ../..} /

# Values and scheduling.
check {value v} {'0' '1' '0' '1'}
check {value r} {7 '1'}
check {value s} {'a' 'b' 'c'}
check {value b1.q} {'1' '0'}
check {value /b1/n} 3
check {subvalue v 1} '1'
check {subvalue s 2} 'c'
# Elements are positions from the left end, whatever the index range:
# v is (3 downto 0), so position 0 is v(3) and 4 is past the end.
check {subvalue v 0} '0'
check {subvalue v 4} {}
check {value nosuch} {nosuch not found}
check {schedule free 42} {}
check {simfor 0} {0 fs}
check {value free} 42
check {schedule nosuch 1} {}

# Handles.
set v [lookup_signal v]
check {regexp {^_[0-9a-f]+_interface_t_p$} $v} 1
check {lookup_signal nosuch} NULL
check {signal_value NULL} {}
check {signal_value $v} {'0' '1' '0' '1'}
check {signal_value [string map {_interface_t_p _interface_s_p} $v]} {'0' '1' '0' '1'}
check {signal_subvalue $v 3} '1'
check {signal_name $v} v
check {signal_value _1234_interface_t_p} \
    {Type error in argument 1 of signal_value. Expected _interface_t_p, received _1234_interface_t_p}
check {signal_value v} {Type error in argument 1 of signal_value. Expected _interface_t_p, received v}
check {destroy_callback $v} \
    {Type error in argument 1 of destroy_callback. Expected _callback_t_p, received _interface_t_p}
check {signal_schedule [lookup_signal free] 7; simfor 0; value free} 7

# Signal objects.
check signal {No constructor available.}
check {signal -this} {wrong # args.}
check {signal x -this bogus} {Type error. not a signal object.}
check {signal vobj -this $v} vobj
check {signal vobj -this $v} {Object name already exists!}
check {signal -this $v} $v
check {$v name} v
check {vobj value} {'0' '1' '0' '1'}
check {vobj subvalue 0} '0'
check {vobj cg -name} v
check {vobj cget -this} $v
check {vobj cget -x} {Invalid cget option. Must be { -this -name  }}
check {vobj cget} {{ -this -name  }}
check {vobj c} {Invalid Method. Must be { cget configure name value subvalue schedule watch trace unwatch untrace event_callback }}
check vobj {signal methods : { cget configure name value subvalue schedule watch trace unwatch untrace event_callback  }}
check {vobj configure -name} {{ -name  }}
check {vobj configure -colour red} {Invalid configure option. Must be { -name  }}
check {vobj configure -name a -name b; vobj cget -name} b
check {signal_name_set $v v} v
check {signal -this NULL} NULL
check {NULL value} {}

# Watches and traces by path and by handle.
check {addwatch count} {}
check {addtrace v} {}
check {rmtrace v} {}
check {vobj watch} {}
check {vobj unwatch} {}
check {addwatch nosuch} {}

# Event callbacks: kept while they return 1, ended after 0.
set ticks 0
set once 0
set clk [lookup_signal clk]
set every [signal_event_callback $clk {incr ::ticks; return 1}]
set single [signal_event_callback $clk {incr ::once; return 0}]
check {regexp {^_[0-9a-f]+_callback_t_p$} $every} 1
check {get_time} {0 fs}
check {simfor 100ns} {100 ns}
check {set ticks} 10
check {set once} 1
# A callback that changes the displays while the run goes on is refused.
set busy [signal_event_callback $clk {addtrace clk; return 0}]
check {simfor 10ns} {110 ns}
# A callback that stops the run ends it early, and the next run goes on.
set stopper [signal_event_callback $clk {if {$::ticks >= 13} {stop_sim}; return 1}]
check {simfor 1000ns} {130 ns}
check {simfor 10ns} {140 ns}
foreach cb [list $every $single $busy $stopper] { check [list destroy_callback $cb] {} }
check {destroy_callback $every} \
    "Type error in argument 1 of destroy_callback. Expected _callback_t_p, received $every"
check {destroy_callback NULL} {}
check stop_sim {}

# Refresh handlers run once after each run; one that runs the simulation
# itself does not set them off again.
set refreshed 0
insert_refresh_handler {incr ::refreshed; if {$::refreshed == 1} {simfor 1ns}}
check {simfor 10ns} {151 ns}
check {set refreshed} 1
check {simfor 9ns} {160 ns}
check {set refreshed} 2

# Kept for the run after the reload.
set handles [open reloaded w]
puts $handles [list [signal_event_callback $clk {return 1}] $v]
close $handles
puts "$passed passed, $failed failed"
