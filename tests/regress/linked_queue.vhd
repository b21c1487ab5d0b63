-- Records linked through an access type that designates the record itself:
-- a queue (push at the tail, pop at the head), a stack, a walk, a doubly
-- linked list and a tree, with deallocation of every node.
package queue_pkg is
  type item;
  type item_ptr is access item;
  type item is record
    value : integer;
    tag : string(1 to 3);
    next_c : item_ptr;
  end record;
  type queue is record
    head, tail : item_ptr;
    count : natural;
  end record;
  procedure push(variable q : inout queue; value : integer; tag : string);
  procedure pop(variable q : inout queue; value : out integer; tag : out string);
  procedure length(variable q : inout queue; n : out natural);
end;

package body queue_pkg is
  procedure push(variable q : inout queue; value : integer; tag : string) is
    variable n : item_ptr;
  begin
    n := new item;
    n.value := value;
    n.tag := tag;
    n.next_c := null;
    if q.tail = null then
      q.head := n;
    else
      q.tail.next_c := n;
    end if;
    q.tail := n;
    q.count := q.count + 1;
  end;

  procedure pop(variable q : inout queue; value : out integer; tag : out string) is
    variable n : item_ptr := q.head;
  begin
    value := n.value;
    tag := n.tag;
    q.head := n.next_c;
    if q.head = null then
      q.tail := null;
    end if;
    q.count := q.count - 1;
    deallocate(n);
  end;

  procedure length(variable q : inout queue; n : out natural) is
    variable p : item_ptr := q.head;
    variable k : natural := 0;
  begin
    while p /= null loop
      k := k + 1;
      p := p.next_c;
    end loop;
    n := k;
  end;
end;

use work.queue_pkg.all;

entity linked_queue is
end;

architecture tb of linked_queue is
  type cell;
  type cell_ptr is access cell;
  type cell is record
    prev, next_c : cell_ptr;
    value : integer;
  end record;
  type tree;
  type tree_ptr is access tree;
  type tree is record
    key : integer;
    left, right : tree_ptr;
  end record;

  procedure insert(variable t : inout tree_ptr; key : integer) is
  begin
    if t = null then
      t := new tree'(key, null, null);
    elsif key < t.key then
      insert(t.left, key);
    else
      insert(t.right, key);
    end if;
  end;

  procedure walk(variable t : inout tree_ptr) is
  begin
    if t /= null then
      walk(t.left);
      report "tree " & integer'image(t.key);
      walk(t.right);
    end if;
  end;

  procedure free(variable t : inout tree_ptr) is
  begin
    if t /= null then
      free(t.left);
      free(t.right);
      deallocate(t);
    end if;
  end;
begin
  process
    variable q : queue := (null, null, 0);
    variable v : integer;
    variable tag : string(1 to 3);
    variable head, n, p : cell_ptr;
    variable root : tree_ptr;
    variable k : natural;
  begin
    -- A queue in a package: first in, first out.
    push(q, 10, "abc");
    push(q, 20, "def");
    push(q, 30, "ghi");
    length(q, k);
    report "queue length " & integer'image(k) & " count " & integer'image(q.count);
    pop(q, v, tag);
    report "pop " & integer'image(v) & " " & tag;
    push(q, 40, "jkl");
    while q.head /= null loop
      pop(q, v, tag);
      report "pop " & integer'image(v) & " " & tag;
    end loop;
    length(q, k);
    report "queue empty " & boolean'image(q.tail = null) & " " & integer'image(k);
    -- A doubly linked list built at the head, in a process.
    for i in 1 to 4 loop
      n := new cell;
      n.value := i * 100;
      n.next_c := head;
      if head /= null then
        head.prev := n;
      end if;
      head := n;
    end loop;
    p := head;
    while p.next_c /= null loop
      report "forward " & integer'image(p.value);
      p := p.next_c;
    end loop;
    while p /= null loop
      report "backward " & integer'image(p.value);
      p := p.prev;
    end loop;
    report "second of second " & integer'image(head.next_c.next_c.value) & " " &
      integer'image(head.all.next_c.all.prev.value);
    head.next_c.next_c := head.next_c.next_c.next_c;
    p := head;
    while p /= null loop
      report "after unlink " & integer'image(p.value);
      n := p;
      p := p.next_c;
      deallocate(n);
    end loop;
    report "freed " & boolean'image(n = null);
    -- A binary tree of records through the same kind of access.
    for i in 0 to 6 loop
      insert(root, (i * 5) mod 7);
    end loop;
    walk(root);
    free(root);
    report "tree freed " & boolean'image(root = null);
    wait;
  end process;
end;
