// A player's thumbs for the browser tests: plans a way along the city's streets (the road graph
// beside the scene) and drives it through the on-screen steering pad and pedals with touch events,
// from what the page shows of the car. Pure pursuit on the steering pad, the pedals pressed and
// lifted to keep a planned speed, slower into corners and to a stop at the end when asked.
'use strict';
const fs = require('node:fs');

const add = (a, b) => [a[0] + b[0], a[1] + b[1]];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1]];
const scale = (a, k) => [a[0] * k, a[1] * k];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1];
const length = (a) => Math.hypot(a[0], a[1]);
const normal = (a) => scale(a, 1 / (length(a) || 1));
const rightOf = (f) => [f[1], -f[0]]; // x east, z north: the right of a heading

// The streets as the game's autopilot reads them: junctions, two-way segments with a speed each,
// and how far right of the centre line to keep.
class RoadMap {
  constructor(file) {
    const graph = JSON.parse(fs.readFileSync(file, 'utf8'));
    this.nodes = graph.nodes;
    this.edges = graph.edges.map(([from, to, speed]) => ({ from, to, speed }));
    this.laneOffset = graph.laneOffset || 0;
    this.links = this.nodes.map(() => []);
    this.edges.forEach((e, k) => { this.links[e.from].push(k); this.links[e.to].push(k); });
  }

  // The street point nearest p: its segment, the point and how far along from `from` (0..1).
  nearest(p) {
    let best = null;
    this.edges.forEach((e, k) => {
      const a = this.nodes[e.from], b = this.nodes[e.to], ab = sub(b, a);
      const t = Math.min(1, Math.max(0, dot(sub(p, a), ab) / dot(ab, ab)));
      const point = add(a, scale(ab, t)), d = length(sub(p, point));
      if (!best || d < best.distance) best = { edge: k, t, point, distance: d };
    });
    return best;
  }

  // Centre-line points from the car (which goes on the way it points, no U-turn) to the street
  // point nearest target, with the speed of each stretch. Each turn counts as `turnCost` metres,
  // so of two ways as long the one with fewer corners wins.
  plan(from, heading, target, turnCost = 40) {
    const start = this.nearest(from), goal = this.nearest(target);
    const se = this.edges[start.edge], ge = this.edges[goal.edge];
    const forwards = dot(heading, sub(this.nodes[se.to], this.nodes[se.from])) >= 0;
    const ahead = forwards ? se.to : se.from;
    if (start.edge === goal.edge && dot(heading, sub(goal.point, start.point)) > 0)
      return { points: [start.point, goal.point], speeds: [se.speed] };

    // Dijkstra over (junction, street it was reached by), so turns cost and U-turns are out.
    const key = (n, k) => `${n}:${k}`;
    const best = new Map([[key(ahead, start.edge), { n: ahead, k: start.edge, cost: 0, back: null }]]);
    const open = new Set([key(ahead, start.edge)]);
    const direction = (n, m) => normal(sub(this.nodes[m], this.nodes[n]));
    const other = (e, n) => (e.from === n ? e.to : e.from);
    let found = null;
    while (open.size) {
      let here = null;
      for (const id of open) if (!here || best.get(id).cost < here.cost) here = best.get(id);
      open.delete(key(here.n, here.k));
      const arrivedAlong = direction(other(this.edges[here.k], here.n), here.n);
      if ((here.n === ge.from || here.n === ge.to) && here.k !== goal.edge) {
        const total = here.cost + length(sub(goal.point, this.nodes[here.n]));
        if (!found || total < found.total) found = { total, state: here };
      }
      for (const k of this.links[here.n]) {
        if (k === here.k) continue;
        const m = other(this.edges[k], here.n);
        const turn = dot(arrivedAlong, direction(here.n, m)) < 0.9 ? turnCost : 0;
        const cost = here.cost + length(sub(this.nodes[m], this.nodes[here.n])) + turn;
        const id = key(m, k);
        if (!best.has(id) || cost < best.get(id).cost) { best.set(id, { n: m, k, cost, back: here }); open.add(id); }
      }
    }
    if (!found) throw new Error(`no street leads from (${from}) to (${target})`);
    const junctions = [], speeds = [];
    for (let st = found.state; st; st = st.back) {
      junctions.unshift(this.nodes[st.n]);
      speeds.unshift(this.edges[st.k].speed);
    }
    return { points: [start.point, ...junctions, goal.point], speeds: [...speeds, ge.speed] };
  }

  // How far the car drives along the streets to the street point nearest target.
  drivingDistance(from, heading, target) {
    const { points } = this.plan(from, heading, target);
    return points.slice(1).reduce((sum, q, k) => sum + length(sub(q, points[k])), 0);
  }

  // The same way kept right by the lane offset (mitred corners).
  keptRight(route) {
    const p = route.points, o = this.laneOffset;
    const out = p.map((point, k) => {
      const before = k > 0 ? rightOf(normal(sub(point, p[k - 1]))) : null;
      const after = k + 1 < p.length ? rightOf(normal(sub(p[k + 1], point))) : null;
      if (!before || !after) return add(point, scale(before || after, o));
      const mitre = normal(add(before, after));
      const along = dot(mitre, before);
      return along > 0.3 ? add(point, scale(mitre, o / along)) : add(point, scale(after, o));
    });
    return { points: out, speeds: route.speeds };
  }
}

// Where the car is along a route and what to do there.
class RouteFollower {
  constructor(route, { stopAtEnd, cruise = 15, cornerSpeed = 7, braking = 2.5, endSpeed = 5 }) {
    // Zero-length stretches (a start right on a junction) would have no direction.
    const points = [route.points[0]], speeds = [];
    route.points.slice(1).forEach((q, k) => {
      if (length(sub(q, points[points.length - 1])) > 0.5) { points.push(q); speeds.push(route.speeds[k]); }
    });
    this.points = points;
    this.speeds = speeds;
    this.start = [0];
    for (let k = 1; k < points.length; k++) this.start.push(this.start[k - 1] + length(sub(points[k], points[k - 1])));
    this.total = this.start[this.start.length - 1];
    this.braking = braking;
    this.cruise = cruise;
    // The speed allowed at each point: the corner there, the stop (or not) at the end.
    this.limit = points.map((q, k) => {
      if (k === 0) return Infinity;
      if (k === points.length - 1) return stopAtEnd ? 0 : endSpeed;
      const turn = Math.acos(Math.min(1, Math.max(-1, dot(normal(sub(q, points[k - 1])), normal(sub(points[k + 1], q))))));
      return turn > 0.2 ? cornerSpeed : Infinity;
    });
    this.along = 0;
    this.segment = 0;
  }

  locate(p) {
    let best = Infinity;
    const last = Math.min(this.points.length - 1, this.segment + 3);
    for (let k = this.segment; k < last; k++) {
      const a = this.points[k], ab = sub(this.points[k + 1], a), len = length(ab);
      const t = Math.min(1, Math.max(0, dot(sub(p, a), ab) / (len * len)));
      const d = length(sub(p, add(a, scale(ab, t))));
      if (d < best - 0.01) { best = d; this.segment = k; this.along = this.start[k] + t * len; }
    }
    this.offRoute = best;
    return this.total - this.along;
  }

  pointAt(s) {
    if (s >= this.total) return this.points[this.points.length - 1];
    let k = this.segment;
    while (k + 1 < this.start.length - 1 && this.start[k + 1] <= s) k++;
    const len = this.start[k + 1] - this.start[k];
    return add(this.points[k], scale(sub(this.points[k + 1], this.points[k]), (s - this.start[k]) / len));
  }

  // The planned speed here: the street's limit, or what braking at the planned rate allows before
  // any slower point ahead.
  speedHere() {
    let v = Math.min(this.cruise, this.speeds[Math.min(this.segment, this.speeds.length - 1)]);
    for (let k = this.segment + 1; k < this.points.length; k++) {
      const d = Math.max(0, this.start[k] - this.along);
      v = Math.min(v, Math.sqrt(this.limit[k] ** 2 + 2 * this.braking * d));
    }
    return v;
  }

  // Pure pursuit: the steering pad's value for the arc through the look-ahead point.
  steering(car) {
    const lookahead = Math.min(24, Math.max(9, 1.1 * Math.max(car.speed, 0) + 6));
    const to = sub(this.pointAt(this.along + lookahead), car.at);
    const alpha = Math.atan2(dot(to, rightOf(car.forward)), dot(to, car.forward));
    if (Math.abs(alpha) > 1.75) return Math.sign(alpha);
    const angle = Math.atan(2 * 2.6 * Math.sin(alpha) / Math.max(length(to), 1));
    return Math.max(-1, Math.min(1, angle / (30 * Math.PI / 180)));
  }
}

// The fingers on the page, each its own CDP touch point: one on the steering pad, one on a pedal.
// The browser answers a touch event only after the page's next frames (most of a second under a
// software renderer), so the events go out one after another from a queue without the driver
// waiting on them; a slide still waiting to go out gives way to a newer one of that finger.
class Thumbs {
  constructor(cdp) {
    this.cdp = cdp;
    this.fingers = new Map(); // id → where it is (as last asked)
    this.queue = [];
    this.sending = null;
  }

  push(type, id, p) {
    const queued = type === 'touchMove' && this.queue.find((e) => e.type === 'touchMove' && e.id === id);
    if (queued) queued.p = p;
    else this.queue.push({ type, id, p });
    if (!this.sending) this.sending = this.pump();
  }

  async pump() {
    while (this.queue.length) {
      const { type, id, p } = this.queue.shift();
      await this.cdp.send('Input.dispatchTouchEvent',
        { type, touchPoints: [{ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }] });
    }
    this.sending = null;
  }

  // Lands the finger there, or slides it there when it is down already.
  place(id, point) {
    const down = this.fingers.get(id);
    if (down && Math.abs(down.x - point.x) < 0.5 && Math.abs(down.y - point.y) < 0.5) return;
    this.fingers.set(id, point);
    this.push(down ? 'touchMove' : 'touchStart', id, point);
  }

  lift(id) {
    const at = this.fingers.get(id);
    if (!at) return;
    this.fingers.delete(id);
    this.push('touchEnd', id, at);
  }

  // Every event sent and answered.
  async settle() {
    while (this.sending) await this.sending;
  }

  async liftAll() {
    for (const id of [...this.fingers.keys()]) this.lift(id);
    await this.settle();
  }
}

const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const STEERING = 2, THROTTLE = 1, BRAKE = 3; // finger ids
// The game treats the pad like a stick: a dead zone round the middle (0.15 unless the player's
// key bindings set another), the rest rescaled to 0..1. The finger goes where the wanted value is.
const PAD_DEAD_ZONE = 0.15;
const padFor = (h) => (Math.abs(h) < 1e-3 ? 0 : Math.sign(h) * (PAD_DEAD_ZONE + (1 - PAD_DEAD_ZONE) * Math.min(1, Math.abs(h))));

// Drives the player's car along the streets to `target` (x, z) with touch alone, until
// `arrived(screen)` holds; returns that screen. `game` gives the page's screen (screen()), CSS
// pixels of a box in canvas pixels (toPage(box) → {x, y, halfWidth}) and the thumbs. With
// stopAtEnd the car comes to a stop at the target. A full-screen ad on the way is closed with a
// tap, as a player would. Throws after `timeout` ms with where the car was.
async function driveTo(game, roads, target, { arrived, stopAtEnd = false, timeout = 90000, log = () => {} }) {
  const { thumbs } = game;
  let s = await game.screen();
  const pads = { steering: await game.toPage(s.pads.steering), throttle: await game.toPage(s.pads.throttle),
                 brake: await game.toPage(s.pads.brake) };
  let follower = null, pedal = 0;
  const planFrom = (car) => {
    follower = new RouteFollower(roads.keptRight(roads.plan(car.at, car.forward, target)), { stopAtEnd });
    log(`route from (${car.at.map((v) => v.toFixed(0))}) to (${target.map((v) => v.toFixed(0))}): ${follower.total.toFixed(0)} m`);
  };
  const press = (next) => { // 1 throttle, -1 brake, 0 neither
    if (next === pedal) return;
    if (pedal) thumbs.lift(pedal > 0 ? THROTTLE : BRAKE);
    if (next) thumbs.place(next > 0 ? THROTTLE : BRAKE, next > 0 ? pads.throttle : pads.brake);
    pedal = next;
  };
  const steer = (h) => thumbs.place(STEERING, { x: pads.steering.x + padFor(h) * pads.steering.halfWidth * 0.95, y: pads.steering.y });

  const begun = Date.now(), end = begun + timeout;
  let updates = 0;
  let watch = { at: s.player.at, time: Date.now() }, reverseUntil = 0;
  while (Date.now() < end) {
    await wait(100);
    s = await game.screen();
    if (arrived(s)) {
      log(`arrived after ${((Date.now() - begun) / 1000).toFixed(1)} s, ${(updates * 1000 / (Date.now() - begun)).toFixed(1)} touch updates a second`);
      return s;
    }
    updates++;
    if (s.ad) { // the test network's full-screen ad takes every press: close it
      await thumbs.liftAll();
      pedal = 0;
      await game.tap(await game.toPage(s.ad.close));
      await wait(300);
      continue;
    }
    const car = s.player;
    if (!follower) planFrom(car);
    const remaining = follower.locate(car.at);
    if (follower.offRoute > 15) planFrom(car);
    const now = Date.now();
    if (now < reverseUntil) { // backing out of whatever stopped it, wheels turned the other way
      steer(-follower.steering(car));
      press(-1);
      continue;
    }
    if (reverseUntil) { reverseUntil = 0; planFrom(car); watch = { at: car.at, time: now }; }
    let wanted = follower.speedHere();
    if (stopAtEnd && remaining < 2) wanted = 0;
    steer(follower.steering(car));
    if (car.speed < wanted - 1) press(1);
    else if (car.speed > wanted + 1.5 && car.speed > 0.3) press(-1);
    else press(0);
    // Stuck against something while it wants to go: back out for a moment, then plan again.
    if (length(sub(car.at, watch.at)) > 2 || wanted < 1) watch = { at: car.at, time: now };
    else if (now - watch.time > 4000) {
      log(`stuck at (${car.at.map((v) => v.toFixed(1))}), backing out`);
      reverseUntil = now + 2500;
    }
  }
  await thumbs.liftAll();
  throw new Error(`the drive to (${target}) took over ${timeout / 1000} s; the car is at ${JSON.stringify(s.player)}`);
}

// Brings the car to a stop: the brake held until it has (held longer, it would reverse).
async function stop(game, { timeout = 15000 } = {}) {
  const { thumbs } = game;
  let s = await game.screen();
  const brake = await game.toPage(s.pads.brake);
  await thumbs.liftAll();
  const end = Date.now() + timeout;
  while (Date.now() < end && s.player.speed > 0.4) {
    thumbs.place(BRAKE, brake);
    await wait(100);
    s = await game.screen();
  }
  await thumbs.liftAll();
  return s;
}

module.exports = { RoadMap, RouteFollower, Thumbs, driveTo, stop };
