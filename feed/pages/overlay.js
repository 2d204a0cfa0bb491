// The overlay for a browser source: follows the connector's /events and redraws the figures in
// place. Server data is only ever set as text (textContent): team and player names come from
// the statistics server and must never be read as markup.
'use strict';

(function () {
  const teamFoulLimit = 5;   // from the fifth team foul of a period, fouls are free throws
  const playerFoulLimit = 5; // the fifth personal foul ends a player's game
  const retryMs = 3000;      // a new connection after the stream ended for good

  const allParts = ['score', 'fouls', 'court'];
  const linkTexts = {
    connecting: 'Keine aktuellen Daten vom Statistikserver',
    disconnected: 'Keine Verbindung zum Statistikserver',
  };
  const noConnectorText = 'Keine Verbindung zum Connector';
  const waitingText = 'Warte auf die ersten Daten …';

  // ?team=home|guest|both (default both); unknown values show both.
  function chosenTeams(params) {
    const team = (params.get('team') || '').trim().toLowerCase();
    if (team === 'home' || team === 'guest')
      return [team];
    return ['home', 'guest'];
  }

  // ?parts=score,fouls,court in any combination (default all); unknown words are ignored and
  // a list with none of the three shows all.
  function chosenParts(params) {
    const words = (params.get('parts') || '').split(',').map((w) => w.trim().toLowerCase());
    const parts = allParts.filter((part) => words.includes(part));
    return parts.length > 0 ? parts : allParts;
  }

  function copyTemplate(id) {
    return document.getElementById(id).content.firstElementChild.cloneNode(true);
  }

  function textOf(value) {
    return value === null || value === undefined ? '' : String(value);
  }

  function numberOf(value) {
    const number = Number(value);
    return Number.isFinite(number) ? number : 0;
  }

  // The name in full as the statistics server spells it: the board's spelling (boardName) is
  // cut to the board's narrow field, which reads like a typo on a picture with room for it.
  function playerName(player) {
    return textOf(player.name).trim() || textOf(player.boardName);
  }

  function teamLabel(team) {
    return textOf(team.code) || textOf(team.name);
  }

  class TeamView {
    constructor(side, parts) {
      this.parts = parts;
      if (parts.includes('score') || parts.includes('fouls')) {
        this.bug = copyTemplate('team-template');
        this.bug.classList.add(side);
        this.bug.classList.toggle('no-score', !parts.includes('score'));
        this.bug.querySelector('.team-score').hidden = !parts.includes('score');
        this.bug.querySelector('.team-fouls').hidden = !parts.includes('fouls');
        document.getElementById('scorebug').appendChild(this.bug);
      }
      if (parts.includes('court')) {
        this.court = copyTemplate('court-template');
        this.court.classList.add(side);
        document.getElementById('courts').appendChild(this.court);
      }
    }

    show(team) {
      if (this.bug)
        this.showBug(team);
      if (this.court)
        this.showCourt(team);
    }

    showBug(team) {
      const fouls = numberOf(team.fouls);
      this.bug.querySelector('.team-code').textContent = teamLabel(team);
      this.bug.querySelector('.team-code').title = textOf(team.name);
      this.bug.querySelector('.team-score').textContent = String(numberOf(team.score));
      const foulBox = this.bug.querySelector('.team-fouls');
      foulBox.querySelector('.value').textContent = String(fouls);
      foulBox.classList.toggle('limit', fouls >= teamFoulLimit);
    }

    showCourt(team) {
      this.court.querySelector('.court-team').textContent = textOf(team.name) || teamLabel(team);
      const players = Array.isArray(team.players) ? team.players : [];
      const rows = players.filter((player) => player && player.onCourt === true)
        .map((player) => this.playerRow(player));
      // Emptied and filled by hand: older browser sources (OBS 27) lack replaceChildren.
      const body = this.court.querySelector('tbody');
      body.textContent = '';
      for (const row of rows)
        body.appendChild(row);
    }

    playerRow(player) {
      const fouls = numberOf(player.fouls);
      const row = document.createElement('tr');
      row.classList.toggle('foul-limit', fouls >= playerFoulLimit);
      const cells = [
        ['number', textOf(player.number)],
        ['name', playerName(player)],
        ['points', String(numberOf(player.points))],
        ['fouls', String(fouls)],
      ];
      for (const [kind, text] of cells) {
        const cell = document.createElement('td');
        cell.className = kind;
        cell.textContent = text;
        row.appendChild(cell);
      }
      return row;
    }
  }

  class Overlay {
    constructor(params) {
      this.stage = document.getElementById('stage');
      this.status = document.getElementById('status');
      this.views = {};
      for (const side of chosenTeams(params))
        this.views[side] = new TeamView(side, chosenParts(params));
      this.stage.classList.add('empty');
      this.showStatus(waitingText);
    }

    showStatus(text) {
      this.status.textContent = text;
      this.status.hidden = text === '';
    }

    showGame(game) {
      if (game.time === null) {
        this.showStatus(linkTexts[game.link] || waitingText);
        return;
      }
      for (const side of Object.keys(this.views)) {
        if (game[side] && typeof game[side] === 'object')
          this.views[side].show(game[side]);
      }
      this.stage.classList.remove('empty');
      const lost = game.link !== 'connected';
      this.stage.classList.toggle('stale', lost);
      this.showStatus(lost ? (linkTexts[game.link] || linkTexts.disconnected) : '');
    }

    showConnectorLost() {
      this.stage.classList.add('stale');
      this.showStatus(noConnectorText);
    }
  }

  // EventSource reconnects by itself after a dropped stream; a stream that was refused (for
  // example while the connector serves its most clients) ends for good, so a new one is opened
  // after a pause. The page itself is never reloaded.
  function follow(overlay) {
    const events = new EventSource('/events');
    events.onmessage = (message) => {
      let game;
      try {
        game = JSON.parse(message.data);
      } catch (error) {
        return; // a message that is not the document changes nothing on screen
      }
      if (game && typeof game === 'object')
        overlay.showGame(game);
    };
    events.onerror = () => {
      overlay.showConnectorLost();
      if (events.readyState === EventSource.CLOSED)
        setTimeout(() => follow(overlay), retryMs);
    };
  }

  follow(new Overlay(new URLSearchParams(window.location.search)));
})();
