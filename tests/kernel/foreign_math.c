/* A small shared library whose functions stand for foreign subprograms of
   a design: the tests call them through the kernel's foreign-call thunk. */

int add_three(int x) { return x + 3; }

int times_two(int x) { return 2 * x; }
